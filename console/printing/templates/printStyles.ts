/**
 * The style sheet of every printed document. Sizes, colours and the font come from the
 * CSS variables each sheet carries (see branding.ts); everything else is fixed here.
 *
 * Paper: A4 and US Letter pages have no margin (the sheet's padding is the margin). A
 * receipt roll has no page length, so its page names no size: a fixed size would make a
 * roll printer's driver cut inside a long receipt, and the dialog's paper (the roll)
 * gives the length instead. Sheet sizes sit in :where() so that a page-wide override
 * (the till's paper width) wins over them whatever its selector.
 */
export const PRINT_STYLES = `
@page A4 { size: A4 portrait; margin: 0; }
@page letter { size: letter; margin: 0; }
@page receipt { margin: 0; }
* { box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
html, body { margin: 0; padding: 0; }
:where(.sheet) { page: A4; width: 210mm; min-height: 297mm; }
:where(.sheet.letter) { page: letter; width: 215.9mm; min-height: 279.4mm; }
:where(.sheet.receipt) { page: receipt; width: 80mm; min-height: 0; }
.sheet {
  position: relative; overflow: hidden; background: #fff; color: var(--text);
  font-family: var(--font-family); font-size: var(--body-size); line-height: 1.45;
  padding: var(--page-padding);
}
.sheet ~ .sheet { break-before: page; page-break-before: always; }
@media screen {
  body { background: #f1f2f3; padding: 12px 0; }
  .sheet { margin: 0 auto 12px; box-shadow: 0 1px 4px rgba(0, 0, 0, 0.15); }
}
.sheet h1, .sheet h2, .sheet h3, .sheet p { margin: 0; }
.muted { color: var(--muted); }
.mono { font-family: ui-monospace, "SFMono-Regular", Menlo, Consolas, monospace; font-size: 0.92em; }
.align-left { text-align: left; }
.align-center { text-align: center; }
.align-right { text-align: right; }
.section-label {
  color: var(--muted); font-size: 0.82em; font-weight: 600; text-transform: uppercase;
  letter-spacing: var(--label-spacing); margin-bottom: 4px;
}

/* Header */
.doc-header { display: flex; gap: 16px; margin-bottom: 16px; }
.doc-header.layout-split { justify-content: space-between; align-items: flex-start; }
.doc-header.layout-split .doc-meta { text-align: right; }
.doc-header.layout-split.logo-center .doc-brand { text-align: center; flex: 1; }
.doc-header.layout-stacked, .doc-header.layout-centered { flex-direction: column; gap: 8px; }
.doc-header.layout-centered { align-items: center; text-align: center; }
.logo { display: flex; margin-bottom: 6px; }
.logo-center { justify-content: center; }
.logo-left { justify-content: flex-start; }
.logo-image { display: block; }
.logo-placeholder {
  display: flex; align-items: center; justify-content: center; border-radius: 6px;
  background: #e4e5e7; color: #6d7175; font-weight: 700;
}
.store-name { font-weight: 700; font-size: 1.15em; }
.tagline { color: var(--muted); }
.seller-line { color: var(--muted); }
.doc-title {
  font-variant: small-caps; text-transform: lowercase; letter-spacing: var(--label-spacing);
  color: var(--muted); font-weight: 600;
}
.doc-number { font-size: var(--heading-size); font-weight: var(--heading-weight); color: var(--accent); }
.badge {
  display: inline-block; margin-top: 4px; padding: 1px 8px; border-radius: 10px;
  font-size: 0.82em; font-weight: 600; text-transform: capitalize;
}
.badge-paid { background: #e3f1df; color: #1f5e1a; }
.badge-refunded { background: #eceef0; color: #44474a; }
.badge-pending { background: #fff1d6; color: #8a5a00; }
.badge-void { background: #fbe3e1; color: #9b1c12; }
.void-mark {
  margin: 0 0 16px; padding: 6px 12px; border: 3px solid #9b1c12; border-radius: 4px;
  color: #9b1c12; font-size: 1.6em; font-weight: 800; letter-spacing: 0.3em; text-align: center;
}
.doc-terms { text-align: right; margin: -8px 0 16px; }

/* Customer */
.doc-parties { display: flex; gap: 24px; margin-bottom: 16px; }
.party { flex: 1; }

/* Items and totals */
.doc-items { margin-bottom: 12px; }
table { border-collapse: collapse; width: 100%; }
table.items th {
  background: var(--table-head-bg); color: var(--muted); font-size: 0.82em; font-weight: 600;
  text-transform: uppercase; letter-spacing: var(--label-spacing); text-align: left;
  border-bottom: 1px solid var(--border); padding: 6px 4px;
}
table.items td { border-bottom: 1px solid var(--border); padding: 6px 4px; vertical-align: top; }
.items .item-cell { display: flex; gap: 8px; }
.items .thumb { width: 32px; height: 32px; object-fit: cover; border-radius: 4px; }
.variant, .sku { color: var(--muted); font-size: 0.9em; }
.money, .qty, th.money, th.qty { text-align: right; white-space: nowrap; }
.num { width: 2em; color: var(--muted); }
.empty { text-align: center; color: var(--muted); padding: 12px; }
table.totals { width: auto; min-width: 45%; margin: 0 0 16px auto; }
table.totals th { text-align: left; font-weight: 400; padding: 3px 12px 3px 0; }
table.totals td { padding: 3px 0; }
table.totals .grand-total th, table.totals .grand-total td {
  font-size: var(--totals-size); font-weight: 700; border-top: 1px solid var(--border); padding-top: 6px;
}
.paid-via td { text-align: right; }

/* Blocks */
.block { margin: 0 0 12px; break-inside: avoid; }
.block-box { background: var(--section-bg); border: 1px solid var(--border); border-radius: 6px; padding: 10px 12px; }
.block-title { font-size: 1em; font-weight: 600; margin-bottom: 4px; color: var(--accent); }
.block-body { white-space: pre-wrap; }
.kv-list { margin: 0; }
.kv-row { display: flex; gap: 12px; }
.kv-row dt { color: var(--muted); min-width: 35%; }
.kv-row dd { margin: 0; }
.signature-line { border-bottom: 1px solid var(--text); height: 36px; width: 60%; }
.signature-label { color: var(--muted); font-size: 0.9em; margin-top: 4px; }
.block-image img { max-width: 100%; }
.qr-code { display: inline-block; }
.qr-code svg { display: block; width: 100%; height: 100%; }
.qr-missing {
  display: inline-flex; align-items: center; justify-content: center;
  border: 2px dashed var(--border); color: var(--muted); font-weight: 600;
}
.qr-caption { color: var(--muted); font-size: 0.9em; margin-top: 4px; }
.block-two_column { display: flex; gap: 24px; }
.block-two_column .column { flex: 1; }
.etims-provisional { font-weight: 700; margin: 4px 0; }
.etims-link { word-break: break-all; margin-top: 4px; }
.etims-verify { color: var(--accent); }
.doc-notes { margin-bottom: 12px; }
.doc-footer { margin-top: 24px; text-align: center; color: var(--muted); }
.thank-you { color: var(--text); font-weight: 600; }

/* Receipt roll */
.sheet.receipt { line-height: 1.3; }
.receipt-top { margin-bottom: 4px; }
.receipt-top.align-center .logo { justify-content: center; }
.divider { border: 0; border-top: 1px dashed var(--text); margin: 6px 0; }
.receipt-order strong { font-size: 1.05em; }
table.receipt-items td, table.receipt-items th { padding: 2px 2px; vertical-align: top; font-weight: 400; }
table.receipt-items tfoot th { text-align: right; }
table.receipt-items tfoot { border-top: 1px dashed var(--text); }
table.receipt-items tfoot tr:first-child > * { padding-top: 4px; }
table.receipt-items .grand-total th, table.receipt-items .grand-total td {
  font-size: var(--totals-size); font-weight: 700;
}
.sheet.receipt .block-box { background: none; border: 0; padding: 4px 0; text-align: center; }
.sheet.receipt .signature-line { width: 100%; }

/* Delivery manifest */
.rider-fields { display: flex; gap: 24px; margin-bottom: 12px; }
.sheet.receipt .rider-fields { display: block; }
.write-line { display: inline-block; min-width: 120px; border-bottom: 1px solid var(--text); height: 1em; }
table.manifest-stops th {
  background: var(--table-head-bg); text-align: left; font-size: 0.82em; color: var(--muted);
  border-bottom: 1px solid var(--border); padding: 6px 4px;
}
table.manifest-stops td { border-bottom: 1px solid var(--border); padding: 8px 4px; vertical-align: top; }
table.manifest-stops tfoot th { text-align: right; padding: 8px 4px; background: none; font-size: 1em; color: var(--text); }
table.manifest-stops tfoot td { font-weight: 700; padding: 8px 4px; }
.manifest-signatures { display: flex; gap: 32px; margin-top: 32px; }
.manifest-signatures .block { flex: 1; }
.manifest-signatures .signature-line { width: 100%; }
.stop { padding: 4px 0; }
`;

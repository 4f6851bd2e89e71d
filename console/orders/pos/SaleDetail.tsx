import { Copy, ExternalLink, Printer, Share2 } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { Badge, Button, Drawer, toast } from '../../ui';
import { useSeller } from '../../core/session/authStore';
import { usePrinterProfile } from '../../printing/printerStore';
import { printSaleReceipt, type ReceiptPrintState } from '../../printing/receiptPrint';
import { receiptStoreOf } from './payment/completedSale';
import { customerName, NO_VALUE } from '../orderDisplay';
import type { Order } from '../orderRecord';
import { fmtMoney } from './fmtMoney';
import { formerSaleNumber, saleNumber } from './recentSales';
import {
  detailLines,
  detailTime,
  methodPill,
  pastSaleForReceipt,
  receiptLink,
  saleDetailTime,
  syncPill,
  totalRows,
} from './saleDetail';
import { useLinkCopied } from './useLinkCopied';
import './SaleDetail.css';

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="pos-detail__section" aria-label={title}>
      <h3 className="pos-detail__heading">{title}</h3>
      {children}
    </section>
  );
}

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="pos-detail__row">
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

/** Prints the sale's receipt again, marked as a copy, the way its first one was routed. */
function ReprintButton({ order }: { order: Order }) {
  const seller = useSeller();
  const profile = usePrinterProfile();
  const [state, setState] = useState<ReceiptPrintState>('idle');
  const reprint = () => {
    void printSaleReceipt(pastSaleForReceipt(order), receiptStoreOf(seller), order, {
      profile,
      reprint: true,
      onState: setState,
      showMessage: (text) => {
        toast({ title: text, tone: 'warning' });
      },
    });
  };
  return (
    <Button icon={<Printer />} disabled={state === 'printing'} onClick={reprint}>
      {state === 'printing' ? 'Printing…' : 'Print copy'}
    </Button>
  );
}

function ReceiptActions({ order }: { order: Order }) {
  const link = receiptLink(order);
  const [copied, markCopied] = useLinkCopied();
  if ('missing' in link) {
    return (
      <div className="pos-detail__actions">
        <ReprintButton order={order} />
        <p className="pos-detail__muted">{link.missing}</p>
      </div>
    );
  }
  const copy = () => {
    void navigator.clipboard.writeText(link.url).then(markCopied, () => {
      // The clipboard refused (no permission); the link stays reachable through "Open".
    });
  };
  return (
    <div className="pos-detail__actions">
      <ReprintButton order={order} />
      <Button icon={<Share2 />} onClick={copy}>
        Share
      </Button>
      <Button icon={<Copy />} onClick={copy}>
        {copied ? 'Link copied' : 'Copy link'}
      </Button>
      <Button
        icon={<ExternalLink />}
        onClick={() => {
          window.open(link.url, '_blank', 'noopener');
        }}
      >
        Open
      </Button>
    </div>
  );
}

function DetailBody({ order, now }: { order: Order; now: Date }) {
  const lines = detailLines(order);
  const sync = syncPill(order);
  const name = customerName(order);
  const phone = order.customer?.phone ?? order.shipping_address?.phone ?? '';
  const email = order.customer?.email ?? order.shipping_address?.email ?? '';
  const payment = order.payment;
  return (
    <div className="pos-detail">
      <p className="pos-detail__time">
        {saleDetailTime(order, now)}
        {formerSaleNumber(order) !== null && ` · Sold as ${formerSaleNumber(order) ?? ''}`}
      </p>
      <div className="pos-detail__pills">
        <Badge tone={sync.tone}>{sync.text}</Badge>
        <Badge tone={payment?.status === 'paid' ? 'success' : 'neutral'}>{methodPill(order)}</Badge>
        {order.location_name !== undefined && order.location_name !== '' && (
          <Badge>{order.location_name}</Badge>
        )}
      </div>
      <Section title="Items">
        {lines.length === 0 ? (
          <p className="pos-detail__muted">No line items</p>
        ) : (
          <ul className="pos-detail__lines">
            {lines.map((line) => (
              <li key={line.key} className="pos-detail__line">
                <span className="pos-detail__line-body">
                  <span className="pos-detail__line-title">{line.title}</span>
                  {line.variant !== '' && <span className="pos-detail__muted">{line.variant}</span>}
                  <span className="pos-detail__muted">
                    {line.quantity} × {fmtMoney(line.priceCents)}
                  </span>
                </span>
                <span className="pos-detail__amount">{fmtMoney(line.subtotalCents)}</span>
              </li>
            ))}
          </ul>
        )}
      </Section>
      <Section title="Totals">
        <dl className="pos-detail__rows pos-detail__rows--totals">
          {totalRows(order).map((row) => (
            <Row key={row.label} label={row.label}>
              {row.minus === true ? `− ${fmtMoney(row.cents)}` : fmtMoney(row.cents)}
            </Row>
          ))}
        </dl>
      </Section>
      {(payment?.mpesa_receipt !== undefined || payment?.paid_at !== undefined) && (
        <Section title="Payment">
          <dl className="pos-detail__rows">
            {payment.mpesa_receipt !== undefined && (
              <Row label="M-Pesa ref">{payment.mpesa_receipt}</Row>
            )}
            {payment.paid_at !== undefined && (
              <Row label="Paid">{detailTime(payment.paid_at, now)}</Row>
            )}
          </dl>
        </Section>
      )}
      <Section title="Customer">
        <dl className="pos-detail__rows">
          <Row label="Name">{name === NO_VALUE ? 'Walk-in customer' : name}</Row>
          {phone !== '' && <Row label="Phone">{phone}</Row>}
          {email !== '' && <Row label="Email">{email}</Row>}
        </dl>
      </Section>
      {order.notes !== undefined && order.notes !== '' && (
        <Section title="Notes">
          <p className="pos-detail__notes">{order.notes}</p>
        </Section>
      )}
      <ReceiptActions order={order} />
    </div>
  );
}

/** A sale from the Orders tab, in full: lines, totals, payment, customer and receipt link. */
export function SaleDetail({
  order,
  wide,
  now,
  onClose,
}: {
  order: Order | null;
  wide: boolean;
  now: Date;
  onClose: () => void;
}) {
  const title = order === null ? 'Sale' : order.order_number !== '' ? saleNumber(order) : 'Sale';
  return (
    <Drawer
      open={order !== null}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      side={wide ? 'right' : 'bottom'}
      title={title}
      className="pos-detail-sheet"
    >
      {order !== null && <DetailBody order={order} now={now} />}
    </Drawer>
  );
}

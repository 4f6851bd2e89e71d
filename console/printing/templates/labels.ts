/** The fixed words printed on documents, in English and Kiswahili. */

export type DocumentLanguage = 'en' | 'sw';

export const LABELS = {
  bill_to: { en: 'Bill to', sw: 'Ankara kwa' },
  ship_to: { en: 'Ship to', sw: 'Tuma kwa' },
  item: { en: 'Item', sw: 'Bidhaa' },
  sku: { en: 'SKU', sw: 'SKU' },
  qty: { en: 'Qty', sw: 'Idadi' },
  unit_price: { en: 'Unit price', sw: 'Bei ya kimoja' },
  amount: { en: 'Amount', sw: 'Jumla' },
  subtotal: { en: 'Subtotal', sw: 'Jumla ndogo' },
  discount: { en: 'Discount', sw: 'Punguzo' },
  shipping: { en: 'Shipping', sw: 'Usafirishaji' },
  transaction_fee: { en: 'Transaction fee', sw: 'Ada ya muamala' },
  tax: { en: 'Tax', sw: 'Kodi' },
  tax_included: { en: 'incl.', sw: 'imejumuishwa' },
  mpesa_fee: { en: 'M-Pesa fee', sw: 'Ada ya M-Pesa' },
  card_fee: { en: 'Card fee', sw: 'Ada ya kadi' },
  tip: { en: 'Tip', sw: 'Bakshishi' },
  store_credit: { en: 'Store credit', sw: 'Salio la duka' },
  void_mark: { en: 'VOID', sw: 'BATILI' },
  other_charges: { en: 'Other charges', sw: 'Gharama nyingine' },
  adjustment: { en: 'Adjustment', sw: 'Marekebisho' },
  total: { en: 'Total', sw: 'Jumla kuu' },
  paid_via: { en: 'Paid via', sw: 'Malipo kupitia' },
  refunded_via: { en: 'Refunded via', sw: 'Imerejeshwa kupitia' },
  to_pay_via: { en: 'Pay via', sw: 'Lipa kupitia' },
  date: { en: 'Date', sw: 'Tarehe' },
  notes: { en: 'Notes', sw: 'Maelezo' },
  items_heading: { en: 'Items', sw: 'Bidhaa' },
  valid_until: { en: 'Valid until', sw: 'Halali hadi' },
  payment_terms: { en: 'Payment terms', sw: 'Masharti ya malipo' },
  no_items: { en: 'No items', sw: 'Hakuna bidhaa' },
  stop: { en: 'Stop', sw: 'Kituo' },
  order_no: { en: 'Order #', sw: 'Oda #' },
  customer: { en: 'Customer', sw: 'Mteja' },
  phone: { en: 'Phone', sw: 'Simu' },
  address: { en: 'Address', sw: 'Anwani' },
  cod_collect: { en: 'COD to collect', sw: 'Pesa ya kukusanya' },
  delivery_fee: { en: 'Delivery fee', sw: 'Ada ya usafirishaji' },
  prepaid: { en: 'Prepaid', sw: 'Imelipwa' },
  sign: { en: 'Sign', sw: 'Sahihi' },
  total_stops: { en: 'Total stops', sw: 'Jumla ya vituo' },
  total_cod: { en: 'Total cash to collect', sw: 'Jumla ya pesa taslimu' },
  total_delivery_fees: { en: 'Total delivery fees', sw: 'Jumla ya ada za usafirishaji' },
  rider: { en: 'Rider', sw: 'Dereva' },
  rider_phone: { en: 'Rider phone', sw: 'Simu ya dereva' },
  dispatch_date: { en: 'Dispatch date', sw: 'Tarehe ya kutuma' },
  rider_signature: { en: 'Rider signature', sw: 'Sahihi ya dereva' },
  manager_signature: { en: 'Dispatched by (signature)', sw: 'Imetumwa na (sahihi)' },
} as const satisfies Record<string, Partial<Record<DocumentLanguage, string>> & { en: string }>;

export type LabelKey = keyof typeof LABELS;

/**
 * The label in the document's language, else in English, else the key itself, so a
 * missing translation or an unknown key still prints something readable.
 */
export function label(key: string, language: DocumentLanguage): string {
  if (!Object.hasOwn(LABELS, key)) return key;
  const texts: Partial<Record<DocumentLanguage, string>> = LABELS[key as LabelKey];
  return texts[language] ?? texts.en ?? key;
}

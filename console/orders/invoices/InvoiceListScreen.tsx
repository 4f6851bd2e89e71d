import { PlaceholderScreen } from '../../core/frame/PlaceholderScreen';

/** Stands in until the screen is built. */
export function InvoiceListScreen() {
  return <PlaceholderScreen name="Invoices" />;
}

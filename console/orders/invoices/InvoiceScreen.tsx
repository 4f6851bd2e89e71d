import { PlaceholderScreen } from '../../core/frame/PlaceholderScreen';

/** Stands in until the screen is built. */
export function InvoiceScreen() {
  return <PlaceholderScreen name="Invoice" />;
}

import { PlaceholderScreen } from '../../core/frame/PlaceholderScreen';

/** Stands in until the screen is built. */
export function InvoiceEditorScreen() {
  return <PlaceholderScreen name="New invoice" />;
}

import { PlaceholderScreen } from '../../core/frame/PlaceholderScreen';

/** Stands in until the screen is built. */
export function CreateOrderScreen() {
  return <PlaceholderScreen name="Create order" />;
}

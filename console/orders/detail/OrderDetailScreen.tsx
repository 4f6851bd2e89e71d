import { PlaceholderScreen } from '../../core/frame/PlaceholderScreen';

/** Stands in until the screen is built. */
export function OrderDetailScreen() {
  return <PlaceholderScreen name="Order" />;
}

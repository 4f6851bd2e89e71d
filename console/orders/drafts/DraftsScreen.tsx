import { PlaceholderScreen } from '../../core/frame/PlaceholderScreen';

/** Stands in until the screen is built. */
export function DraftsScreen() {
  return <PlaceholderScreen name="Draft orders" />;
}

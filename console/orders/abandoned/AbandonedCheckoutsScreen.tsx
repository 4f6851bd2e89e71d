import { PlaceholderScreen } from '../../core/frame/PlaceholderScreen';

/** Stands in until the screen is built. */
export function AbandonedCheckoutsScreen() {
  return <PlaceholderScreen name="Abandoned checkouts" />;
}

/** The setup guide for new stores: its steps, progress and whether it may be folded. */
import { DASHBOARD_PATHS } from './dashboardPaths';

export interface SetupStep {
  key: 'product' | 'store' | 'domain' | 'payment';
  title: string;
  description: string;
  completed: boolean;
  to: string | null;
}

export interface SetupInput {
  totalProducts: number;
  hasPayoutMethod: boolean;
  /** The store's address under the storefront domain, or empty when it has none yet. */
  storefrontAddress: string;
}

function domainDescription(storefrontAddress: string): string {
  const where =
    storefrontAddress === ''
      ? 'Your store has a free address under the Kovrin storefront domain.'
      : `Your store is live at ${storefrontAddress}.`;
  return `${where} Connect a custom domain so customers can find you at your own name.`;
}

export function setupSteps(input: SetupInput): SetupStep[] {
  return [
    {
      key: 'product',
      title: 'Add your first product',
      description:
        'Write a description, add photos, and set pricing for the products you plan to sell.',
      completed: input.totalProducts > 0,
      to: DASHBOARD_PATHS.addProduct,
    },
    {
      key: 'store',
      title: 'Customize your online store',
      description: 'Choose a theme and add your logo, colors, and images to reflect your brand.',
      completed: false,
      // The theme editor is where a store gets its look.
      to: DASHBOARD_PATHS.themes,
    },
    {
      key: 'domain',
      title: 'Add a custom domain',
      description: domainDescription(input.storefrontAddress),
      completed: false,
      to: DASHBOARD_PATHS.domains,
    },
    {
      key: 'payment',
      title: 'Set up payment provider',
      description:
        'Choose a payment provider to start accepting payments. Kovrin supports Paystack and more.',
      completed: input.hasPayoutMethod,
      to: DASHBOARD_PATHS.payout,
    },
  ];
}

export function completedCount(steps: readonly SetupStep[]): number {
  return steps.filter((step) => step.completed).length;
}

/** "2 / 4 completed". */
export function progressText(steps: readonly SetupStep[]): string {
  return `${completedCount(steps)} / ${steps.length} completed`;
}

export function isGuideShown(steps: readonly SetupStep[]): boolean {
  return completedCount(steps) < steps.length;
}

/**
 * A store that is less than half set up always sees the guide open; from half on, the
 * header folds it (folded at first).
 */
export function isGuideFoldable(steps: readonly SetupStep[]): boolean {
  return completedCount(steps) * 2 >= steps.length;
}

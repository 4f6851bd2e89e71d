import { describe, expect, it } from 'vitest';
import { isGuideFoldable, isGuideShown, progressText, setupSteps } from './setupGuide';

describe('setup guide', () => {
  it.each([
    ['a new store', 0, false, '0 / 4 completed', false],
    ['with a product', 3, false, '1 / 4 completed', false],
    ['with a product and a payout method', 3, true, '2 / 4 completed', true],
  ])('%s: %s, foldable %s', (_case, products, payout, progress, foldable) => {
    const steps = setupSteps({
      totalProducts: products,
      hasPayoutMethod: payout,
      storefrontAddress: 'mama-mboga.kovrin.shop',
    });
    expect(progressText(steps)).toBe(progress);
    expect(isGuideFoldable(steps)).toBe(foldable);
    // Two steps are never marked done here, so the guide stays on the screen.
    expect(isGuideShown(steps)).toBe(true);
  });

  it('hides the guide once every step is done', () => {
    const steps = setupSteps({
      totalProducts: 1,
      hasPayoutMethod: true,
      storefrontAddress: '',
    }).map((step) => ({ ...step, completed: true }));
    expect(isGuideShown(steps)).toBe(false);
  });

  it('names the store’s current address in the custom domain step', () => {
    const domain = setupSteps({
      totalProducts: 0,
      hasPayoutMethod: false,
      storefrontAddress: 'mama-mboga.kovrin.shop',
    }).find((step) => step.key === 'domain');
    expect(domain?.description).toContain('mama-mboga.kovrin.shop');
  });
});

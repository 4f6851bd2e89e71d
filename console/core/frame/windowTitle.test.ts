import { describe, expect, it } from 'vitest';
import { windowTitle } from './windowTitle';

describe('windowTitle', () => {
  it.each([
    ['/', 'Home · Kovrin Seller'],
    ['/login', 'Log in · Kovrin Seller'],
    ['/register', 'Create account · Kovrin Seller'],
    ['/forgot-password', 'Forgot password · Kovrin Seller'],
    ['/reset-password', 'Reset password · Kovrin Seller'],
    ['/invite/3f9a', 'Join store · Kovrin Seller'],
    // Route groups and a trailing slash do not change the title.
    ['/orders/', 'Orders · Kovrin Seller'],
    ['/(app)/(tabs)', 'Home · Kovrin Seller'],
    ['/(auth)/login', 'Log in · Kovrin Seller'],
    ['/product/64f1c2', 'Product · Kovrin Seller'],
    // A fixed path wins over the pattern it also matches.
    ['/product/add', 'Add product · Kovrin Seller'],
    ['/customers/new', 'New customer · Kovrin Seller'],
    // Segments are tried before a single customer.
    ['/customers/segments/vip', 'Customer segment · Kovrin Seller'],
    ['/customers/c-17', 'Customer · Kovrin Seller'],
    ['/online-store/themes/t1/customize', 'Customize theme · Kovrin Seller'],
    // A parameter is exactly one segment.
    ['/product/64f1c2/extra', 'Kovrin Seller'],
    ['/nowhere', 'Kovrin Seller'],
    // A trailing slash is dropped before the patterns too.
    ['/order/65a1f0/', 'Order · Kovrin Seller'],
    ['/online-store/navigation/main-menu', 'Edit menu · Kovrin Seller'],
    ['/settings/payments/payout', 'Payout method · Kovrin Seller'],
    ['/po/8f2c', 'Purchase order · Kovrin Seller'],
    // Screens without a title of their own name only the product.
    ['/pos', 'Kovrin Seller'],
    ['/tools', 'Kovrin Seller'],
  ])('%s → %s', (path, expected) => {
    expect(windowTitle(path)).toBe(expected);
  });
});

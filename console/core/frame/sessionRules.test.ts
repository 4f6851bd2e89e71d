import { afterEach, describe, expect, it } from 'vitest';
import { hasPermission, useAuthStore } from '../session/authStore';
import { kioskRedirect, storedKioskActive } from './kioskState';
import { offlineModeSubtitle, offlineSwitchLabel, pendingBadge } from './offlineSwitch';
import {
  laterSellers,
  mayAskForPayouts,
  payoutMethodOf,
  shouldShowPayoutPrompt,
  withLater,
} from './payoutPrompt';
import {
  currentSettingsSection,
  firstSettingsSection,
  isSettingsPathAllowed,
  isTabAllowed,
  visibleSettingsSections,
  type TabKey,
} from './permissions';
import { accountEmail, storeAddress, storeDisplayName } from './storeIdentity';
import { isPaletteShortcut } from './useCommandShortcut';

/** Puts a session in the real store: the owner, or a staff member with these keys. */
function signIn(permissions: string[] | null): void {
  useAuthStore.setState({
    seller: { _id: 'seller-1' },
    staff: permissions === null ? null : { permissions },
    isStaff: permissions !== null,
    isAuthenticated: true,
  });
}

afterEach(() => {
  useAuthStore.setState({ seller: null, staff: null, isStaff: false, isAuthenticated: false });
});

const tabs: TabKey[] = ['index', 'orders', 'products', 'customers'];
const allowedTabs = () => tabs.filter((tab) => isTabAllowed(tab, hasPermission));

describe('permission-gated tabs', () => {
  it.each([
    ['the owner', null, ['index', 'orders', 'products', 'customers']],
    ['a cashier', ['manage_orders', 'view_customers'], ['index', 'orders', 'customers']],
    ['a stock clerk', ['manage_inventory'], ['index', 'products']],
    ['a staff member managing customers', ['manage_customers'], ['index', 'customers']],
    ['a staff member with no permissions', [], ['index']],
  ])('%s sees %j', (_, permissions, expected) => {
    signIn(permissions);
    expect(allowedTabs()).toEqual(expected);
  });

  it('lists the settings sections the session may open, My Account always last', () => {
    signIn(null);
    expect(visibleSettingsSections(hasPermission)).toHaveLength(15);
    signIn(['view_customers', 'manage_payouts']);
    expect(visibleSettingsSections(hasPermission).map((section) => section.label)).toEqual([
      'Payments',
      'Verification',
      'Customers',
      'My Account',
    ]);
    // Settings opens on a section that has its screen, never on one still to come.
    expect(firstSettingsSection(hasPermission)).toBeNull();
    signIn([]);
    expect(firstSettingsSection(hasPermission)).toBeNull();
    signIn(['manage_settings']);
    expect(firstSettingsSection(hasPermission)).toBe('notifications');
    signIn(null);
    expect(firstSettingsSection(hasPermission)).toBe('notifications');
  });

  it.each([
    ['/settings/general', false],
    ['/settings/domains-buy', false],
    ['/settings/payments/payout', true],
    ['/settings/myaccount', true],
    ['/settings', true],
  ])('a payouts-only staff member opening %s is allowed: %s', (path, expected) => {
    signIn(['manage_payouts']);
    expect(isSettingsPathAllowed(path, hasPermission)).toBe(expected);
  });

  it.each([
    ['/settings/payments/payout', 'payments'],
    ['/settings/myaccount', 'myaccount'],
    ['/settings/whatsapp-recipients', 'whatsapp-recipients'],
    ['/settings', 'general'],
    ['/settings/unknown', 'general'],
  ])('%s belongs to the section %s', (path, expected) => {
    expect(currentSettingsSection(path)).toBe(expected);
  });
});

describe('naming the store', () => {
  it.each([
    [{ store_name: 'Duka la Amina', first_name: 'Amina' }, 'Duka la Amina'],
    [{ store_name: '  ', first_name: 'Amina' }, "Amina's Store"],
    [{}, ''],
  ])('%j is called %s', (seller, expected) => {
    expect(storeDisplayName(seller)).toBe(expected);
  });

  it.each([
    [
      'the primary active domain',
      {
        custom_domains: [
          { domain: 'a.co.ke', status: 'active' },
          { domain: 'b.co.ke', status: 'active', primary: true },
        ],
        slug: 'duka',
      },
      'b.co.ke',
    ],
    [
      'an active one when the primary is pending',
      {
        custom_domains: [
          { domain: 'p.co.ke', status: 'pending', primary: true },
          { domain: 'a.co.ke', status: 'active' },
        ],
      },
      'a.co.ke',
    ],
    [
      'the slug under the storefront domain',
      { custom_domains: [], slug: 'duka' },
      'duka.kovrin.shop',
    ],
    [
      'the business e-mail',
      { business_email: 'shop@duka.ke', email: 'me@duka.ke' },
      'shop@duka.ke',
    ],
    ['the account e-mail', { email: 'me@duka.ke', custom_domains: 'junk' }, 'me@duka.ke'],
  ])('the address is %s', (_, seller, expected) => {
    expect(storeAddress(seller)).toBe(expected);
  });

  it('shows the staff member’s e-mail in a staff session', () => {
    const seller = { business_email: 'shop@duka.ke' };
    expect(accountEmail(seller, { email: 'brian@duka.ke', permissions: [] })).toBe('brian@duka.ke');
    expect(accountEmail(seller, null)).toBe('shop@duka.ke');
  });
});

describe('the offline switch', () => {
  it.each([
    [{ online: true, forcedOffline: false, pending: 3 }, 'Online', null, 'Auto - live when online'],
    [
      { online: false, forcedOffline: false, pending: 3 },
      'No signal',
      null,
      'No signal - using cache',
    ],
    [
      { online: false, forcedOffline: true, pending: 0 },
      'Offline',
      null,
      'Selling from local cache',
    ],
    [{ online: true, forcedOffline: true, pending: 1 }, 'Offline', '1', '1 change queued to sync'],
    [
      { online: true, forcedOffline: true, pending: 99 },
      'Offline',
      '99',
      '99 changes queued to sync',
    ],
    [
      { online: true, forcedOffline: true, pending: 100 },
      'Offline',
      '99+',
      '100 changes queued to sync',
    ],
  ])('%j reads %s, badge %s, subtitle %s', (status, label, badge, subtitle) => {
    expect(offlineSwitchLabel(status)).toBe(label);
    expect(pendingBadge(status)).toBe(badge);
    expect(offlineModeSubtitle(status)).toBe(subtitle);
  });
});

describe('the payout prompt', () => {
  const base = {
    seller: { _id: 's1' },
    canManagePayouts: true,
    pathname: '/',
    laterText: null,
    destinationReady: true,
    payoutMethod: 'none' as const,
  };

  it.each([
    ['a seller without a payout method', base, true],
    ['a seller whose method is set', { ...base, payoutMethod: 'set' as const }, false],
    ['payout settings not read yet', { ...base, payoutMethod: 'unknown' as const }, false],
    ['a payout screen still to come', { ...base, destinationReady: false }, false],
    ['the payout page itself', { ...base, pathname: '/settings/payments/payout/' }, false],
    ['a seller who said "Later" here', { ...base, laterText: '["s0","s1"]' }, false],
    ['another seller after a "Later"', { ...base, laterText: '["s0"]' }, true],
    ['an unreadable "Later" list', { ...base, laterText: '{"s1":true}' }, true],
    ['a staff member who may not manage payouts', { ...base, canManagePayouts: false }, false],
    ['no one signed in', { ...base, seller: null }, false],
  ])('shows for %s: %s', (_, input, expected) => {
    expect(shouldShowPayoutPrompt(input)).toBe(expected);
  });

  it('reads the payout settings only where the prompt could show', () => {
    expect(mayAskForPayouts(base)).toBe(true);
    expect(mayAskForPayouts({ ...base, destinationReady: false })).toBe(false);
    expect(mayAskForPayouts({ ...base, laterText: '["s1"]' })).toBe(false);
  });

  it.each([
    ["the wizard's M-Pesa number", { payout_method: 'mpesa', mpesa_phone: '254712345678' }, 'set'],
    ['a till number', { payout_method: 'mpesa', mpesa_type: 'till', mpesa_phone: '123456' }, 'set'],
    ['M-Pesa without a number', { payout_method: 'mpesa', mpesa_phone: ' ' }, 'none'],
    [
      'a bank account',
      { payout_method: 'bank_transfer', bank_details: { account_number: '0123456789' } },
      'set',
    ],
    ['a bank without an account', { payout_method: 'bank_transfer', bank_details: null }, 'none'],
    ['a removed method', { payout_method: null, mpesa_phone: '' }, 'none'],
    ['no answer body', '', 'none'],
  ])('payout settings with %s: %s', (_, settings, expected) => {
    expect(payoutMethodOf(settings)).toBe(expected);
  });

  it('keeps each seller who said "Later" once', () => {
    const once = withLater(null, 's1');
    expect(laterSellers(withLater(withLater(once, 's2'), 's1'))).toEqual(['s1', 's2']);
    expect(laterSellers(withLater('not json', 's3'))).toEqual(['s3']);
  });
});

describe('kiosk mode', () => {
  it.each([
    [{ kiosk_active: '1', kiosk_exit_pin: 'salt:digest' }, true],
    [{ kiosk_active: '1' }, false],
    [{ kiosk_active: '0', kiosk_exit_pin: 'salt:digest' }, false],
    [{}, false],
  ])('stored %j is active: %s', (stored, expected) => {
    const values: Record<string, string> = stored;
    expect(storedKioskActive((key) => values[key] ?? null)).toBe(expected);
  });

  it.each([
    ['/orders', true, '/pos'],
    ['/', true, '/pos'],
    ['/pos', true, null],
    ['/pos/', true, null],
    ['/possum', true, '/pos'],
    ['/orders', false, null],
  ])('%s with kiosk %s leads to %s', (path, active, expected) => {
    expect(kioskRedirect(path, active)).toBe(expected);
  });
});

describe('the palette shortcut', () => {
  const key = (init: Partial<KeyboardEvent>) => ({
    key: 'k',
    code: 'KeyK',
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    shiftKey: false,
    ...init,
  });

  it.each([
    ['Ctrl+K', key({ ctrlKey: true }), true],
    ['Cmd+K', key({ metaKey: true }), true],
    ['Ctrl+K on a Cyrillic layout', key({ ctrlKey: true, key: 'л' }), true],
    ['Ctrl+Shift+K', key({ ctrlKey: true, shiftKey: true }), false],
    ['Ctrl+Cmd+K', key({ ctrlKey: true, metaKey: true }), false],
    ['K alone', key({}), false],
    ['Ctrl+L', key({ ctrlKey: true, key: 'l', code: 'KeyL' }), false],
  ])('%s opens the palette: %s', (_, event, expected) => {
    expect(isPaletteShortcut(event)).toBe(expected);
  });
});

import { describe, expect, it } from 'vitest';
import {
  channelState,
  defaultPreferences,
  groupEvents,
  groupTitle,
  hasOverrides,
  isOverridden,
  isPreferencesDirty,
  localized,
  parseCatalog,
  parsePreferences,
  validatePreferences,
  whatsappSources,
  withEventChannel,
  withEventReset,
  withQuietHours,
  withWhatsappSource,
  type NotificationEvent,
  type NotificationPreferences,
} from './preferencesModel';

const newOrder: NotificationEvent = {
  id: 'new_order',
  group: 'orders',
  label: { en: 'New order', ar: 'طلب جديد' },
  description: 'An order arrives.',
  default_channels: ['inbox', 'push', 'whatsapp'],
  critical: false,
};

function prefs(fields: Partial<NotificationPreferences> = {}): NotificationPreferences {
  return { ...defaultPreferences(), ...fields };
}

describe('channel resolution', () => {
  it.each<[string, Partial<NotificationPreferences>, 'email' | 'push', boolean]>([
    ['the catalogue default, off', {}, 'email', false],
    ['the catalogue default, on', {}, 'push', true],
    ['the seller default over the catalogue', { defaults: { email: true } }, 'email', true],
    [
      'the event override over the seller default',
      { defaults: { push: true }, event_channels: { new_order: { push: false } } },
      'push',
      false,
    ],
    [
      'another event’s override does not leak',
      { event_channels: { payment_failed: { email: true } } },
      'email',
      false,
    ],
  ])('%s', (_case, fields, channel, expected) => {
    expect(channelState(prefs(fields), newOrder, channel)).toBe(expected);
  });

  it('stores an override equal to the default and marks it', () => {
    const edited = withEventChannel(prefs(), 'new_order', 'push', true);
    expect(edited.event_channels).toEqual({ new_order: { push: true } });
    expect(isOverridden(edited, 'new_order', 'push')).toBe(true);
    expect(isOverridden(edited, 'new_order', 'inbox')).toBe(false);
    expect(isPreferencesDirty(edited, prefs())).toBe(true);
  });

  it('reset removes every override of the event and the event itself', () => {
    let edited = withEventChannel(prefs(), 'new_order', 'push', false);
    edited = withEventChannel(edited, 'new_order', 'email', true);
    edited = withEventChannel(edited, 'invoice_paid', 'email', false);
    const reset = withEventReset(edited, 'new_order');
    expect(reset.event_channels).toEqual({ invoice_paid: { email: false } });
    expect(hasOverrides(reset, 'new_order')).toBe(false);
    expect(channelState(reset, newOrder, 'push')).toBe(true);
  });

  it('edits leave the record they started from untouched', () => {
    const saved = prefs({ event_channels: { new_order: { push: false } } });
    const copy = structuredClone(saved);
    withEventChannel(saved, 'new_order', 'email', true);
    withEventReset(saved, 'new_order');
    withWhatsappSource(saved, 'pos', true);
    withQuietHours(saved, { enabled: true }, 'Africa/Nairobi');
    expect(saved).toEqual(copy);
  });
});

describe('WhatsApp sources of new orders', () => {
  it('is online only until the seller chooses, then keeps the fixed order', () => {
    expect(whatsappSources(prefs())).toEqual(['online']);
    const withInvoice = withWhatsappSource(prefs(), 'invoice', true);
    const withPos = withWhatsappSource(withInvoice, 'pos', true);
    expect(withPos.new_order_whatsapp_sources).toEqual(['online', 'pos', 'invoice']);
  });

  it('can end with none chosen, which is kept rather than read as the default', () => {
    const none = withWhatsappSource(prefs(), 'online', false);
    expect(none.new_order_whatsapp_sources).toEqual([]);
    expect(whatsappSources(none)).toEqual([]);
  });
});

describe('Do Not Disturb', () => {
  it('turning it on picks the device zone only when none is set', () => {
    expect(withQuietHours(prefs(), { enabled: true }, 'Africa/Nairobi').quiet_hours.timezone).toBe(
      'Africa/Nairobi',
    );
    const chosen = withQuietHours(prefs(), { timezone: 'Europe/London' }, 'Africa/Nairobi');
    expect(withQuietHours(chosen, { enabled: true }, 'Africa/Nairobi').quiet_hours.timezone).toBe(
      'Europe/London',
    );
    expect(withQuietHours(prefs(), { start: '22:00' }, 'Africa/Nairobi').quiet_hours.timezone).toBe(
      '',
    );
  });

  it.each([
    ['off without times', false, '', '', null, null],
    ['on with both times', true, '22:00', '06:30', null, null],
    ['on without times', true, '', '', 'Start time is required', 'End time is required'],
    ['on without an end', true, '22:00', '', null, 'End time is required'],
  ])('%s', (_case, enabled, start, end, startError, endError) => {
    const refusal = validatePreferences(withQuietHours(prefs(), { enabled, start, end }, 'UTC'));
    if (startError === null && endError === null) {
      expect(refusal).toBeNull();
      return;
    }
    expect(refusal).toEqual({
      message: 'Add start and end times for Do Not Disturb.',
      start: startError,
      end: endError,
      quietHours: 'Start and end times are required when Do Not Disturb is enabled.',
    });
  });
});

describe('reading the backend’s answers', () => {
  it('fills what the preferences lack with the defaults and drops values of the wrong kind', () => {
    expect(
      parsePreferences({
        language: 'fr',
        defaults: { email: true, sms: true, push: 'yes' },
        event_channels: { new_order: { push: false }, junk: { pager: true } },
        quiet_hours: { enabled: true, start: '22:00' },
        new_order_whatsapp_sources: ['pos', 'fax'],
      }),
    ).toEqual({
      language: 'en',
      defaults: { email: true },
      event_channels: { new_order: { push: false } },
      quiet_hours: { enabled: true, start: '22:00', end: '', timezone: '', allow_critical: true },
      new_order_whatsapp_sources: ['pos'],
    });
    expect(parsePreferences(null)).toEqual(defaultPreferences());
  });

  it('reads the catalogue: label or title, group "other" when absent, channels it knows', () => {
    const [first, second] = parseCatalog({
      events: [
        { id: 'a', title: 'Stock counted', default_channels: ['inbox', 'sms'], critical: 'yes' },
        { label: { en: 'Refund' }, group: 'payments' },
        { id: 'b', group: 'low_stock-alerts', label: { ar: 'تنبيه' }, critical: true },
      ],
    });
    expect(first).toMatchObject({
      id: 'a',
      group: 'other',
      label: 'Stock counted',
      default_channels: ['inbox'],
      critical: false,
    });
    expect(second).toMatchObject({ id: 'b', critical: true });
  });

  it('shows texts in the chosen language, else English, else any there is', () => {
    expect(localized(newOrder.label, 'ar')).toBe('طلب جديد');
    expect(localized({ en: 'Refund' }, 'ar')).toBe('Refund');
    expect(localized({ ar: 'تنبيه' }, 'en')).toBe('تنبيه');
    expect(localized('Plain', 'ar')).toBe('Plain');
  });

  it('groups in catalogue order with the fixed titles, else words from the key', () => {
    const events = parseCatalog([
      { id: 'x', group: 'payments' },
      { id: 'y', group: 'orders' },
      { id: 'z', group: 'payments' },
      { id: 'w', group: 'low_stock-alerts' },
    ]);
    expect(
      groupEvents(events).map((group) => [group.title, group.events.map((e) => e.id)]),
    ).toEqual([
      ['Payments', ['x', 'z']],
      ['Orders', ['y']],
      ['Low Stock Alerts', ['w']],
    ]);
    expect(groupTitle('fulfillment')).toBe('Fulfillment');
  });
});

/**
 * Notification preferences and the event catalogue: reading them from the backend's
 * answers, the state of each event's channel switches, and the edits the preferences
 * screen makes. Every edit returns a new record; nothing here is mutated in place.
 */
import { isRecord } from '../../json';

export const CHANNELS = ['inbox', 'push', 'email', 'whatsapp'] as const;
export type Channel = (typeof CHANNELS)[number];

export const CHANNEL_LABELS: Record<Channel, string> = {
  inbox: 'Inbox',
  push: 'Push',
  email: 'Email',
  whatsapp: 'WhatsApp',
};

export const LANGUAGES = [
  { value: 'en', label: 'English' },
  { value: 'ar', label: 'العربية' },
] as const;
export type Language = (typeof LANGUAGES)[number]['value'];

/** Order sources that can send a WhatsApp message for a new order. */
export const ORDER_SOURCES = [
  { value: 'online', label: 'Online Store' },
  { value: 'pos', label: 'POS' },
  { value: 'manual', label: 'Manual orders' },
  { value: 'invoice', label: 'Invoice payments' },
] as const;
export type OrderSource = (typeof ORDER_SOURCES)[number]['value'];

/** The sources that alert when the seller never chose: online orders need attention. */
export const DEFAULT_WHATSAPP_SOURCES: readonly OrderSource[] = ['online'];

export const NEW_ORDER_EVENT = 'new_order';

export type ChannelSwitches = Partial<Record<Channel, boolean>>;

export interface QuietHours {
  enabled: boolean;
  /** "HH:MM", or empty while not chosen. */
  start: string;
  end: string;
  /** An IANA zone name, or empty. */
  timezone: string;
  allow_critical: boolean;
}

export interface NotificationPreferences {
  language: Language;
  defaults: ChannelSwitches;
  event_channels: Record<string, ChannelSwitches>;
  quiet_hours: QuietHours;
  new_order_whatsapp_sources?: OrderSource[];
}

/** A text, or the same text in several languages. */
export type LocalizedText = string | Readonly<Record<string, string>>;

export interface NotificationEvent {
  id: string;
  group: string;
  label: LocalizedText;
  description: LocalizedText;
  default_channels: Channel[];
  critical: boolean;
}

export function defaultPreferences(): NotificationPreferences {
  return {
    language: 'en',
    defaults: {},
    event_channels: {},
    quiet_hours: { enabled: false, start: '', end: '', timezone: '', allow_critical: true },
  };
}

function isChannel(value: unknown): value is Channel {
  return typeof value === 'string' && (CHANNELS as readonly string[]).includes(value);
}

function isOrderSource(value: unknown): value is OrderSource {
  return typeof value === 'string' && ORDER_SOURCES.some((source) => source.value === value);
}

function text(value: unknown, fallback = ''): string {
  return typeof value === 'string' ? value : fallback;
}

function switchesOf(value: unknown): ChannelSwitches {
  const switches: ChannelSwitches = {};
  if (!isRecord(value)) return switches;
  for (const channel of CHANNELS) {
    const on = value[channel];
    if (typeof on === 'boolean') switches[channel] = on;
  }
  return switches;
}

/** The preferences in an answer, with the documented defaults for whatever is missing. */
export function parsePreferences(value: unknown): NotificationPreferences {
  const preferences = defaultPreferences();
  if (!isRecord(value)) return preferences;
  if (value.language === 'ar') preferences.language = 'ar';
  preferences.defaults = switchesOf(value.defaults);
  if (isRecord(value.event_channels)) {
    for (const [eventId, switches] of Object.entries(value.event_channels)) {
      const parsed = switchesOf(switches);
      if (Object.keys(parsed).length > 0) preferences.event_channels[eventId] = parsed;
    }
  }
  const quiet = value.quiet_hours;
  if (isRecord(quiet)) {
    preferences.quiet_hours = {
      enabled: quiet.enabled === true,
      start: text(quiet.start),
      end: text(quiet.end),
      timezone: text(quiet.timezone),
      allow_critical: quiet.allow_critical !== false,
    };
  }
  if (Array.isArray(value.new_order_whatsapp_sources)) {
    preferences.new_order_whatsapp_sources = value.new_order_whatsapp_sources.filter(isOrderSource);
  }
  return preferences;
}

function localizedOf(value: unknown): LocalizedText {
  if (typeof value === 'string') return value;
  if (!isRecord(value)) return '';
  const texts: Record<string, string> = {};
  for (const [language, translation] of Object.entries(value)) {
    if (typeof translation === 'string') texts[language] = translation;
  }
  return texts;
}

/** The catalogue's events in its own order; entries without an id are left out. */
export function parseCatalog(value: unknown): NotificationEvent[] {
  const events = isRecord(value) ? value.events : value;
  if (!Array.isArray(events)) return [];
  const parsed: NotificationEvent[] = [];
  for (const entry of events) {
    if (!isRecord(entry) || typeof entry.id !== 'string' || entry.id === '') continue;
    parsed.push({
      id: entry.id,
      group: text(entry.group) || 'other',
      label: localizedOf(entry.label ?? entry.title),
      description: localizedOf(entry.description),
      default_channels: Array.isArray(entry.default_channels)
        ? entry.default_channels.filter(isChannel)
        : [],
      critical: entry.critical === true,
    });
  }
  return parsed;
}

/** The text in `language`, else in English, else in any language there is. */
export function localized(value: LocalizedText, language: string): string {
  if (typeof value === 'string') return value;
  return value[language] ?? value.en ?? Object.values(value)[0] ?? '';
}

const GROUP_TITLES: Readonly<Record<string, string>> = {
  orders: 'Orders',
  payments: 'Payments',
  inventory: 'Inventory',
  products: 'Products',
  customers: 'Customers',
  marketing: 'Marketing',
  shipping: 'Shipping',
  fulfillment: 'Fulfillment',
  system: 'System',
  account: 'Account',
};

/** "low_stock-alerts" → "Low Stock Alerts" for groups the console has no title for. */
export function groupTitle(group: string): string {
  const known = GROUP_TITLES[group];
  if (known !== undefined) return known;
  return group
    .split(/[_-]/)
    .filter((word) => word !== '')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');
}

export interface EventGroup {
  group: string;
  title: string;
  events: NotificationEvent[];
}

/** Events by group, groups in the order the catalogue first names them. */
export function groupEvents(events: readonly NotificationEvent[]): EventGroup[] {
  const groups = new Map<string, EventGroup>();
  for (const event of events) {
    let entry = groups.get(event.group);
    if (entry === undefined) {
      entry = { group: event.group, title: groupTitle(event.group), events: [] };
      groups.set(event.group, entry);
    }
    entry.events.push(event);
  }
  return [...groups.values()];
}

/** The event's own choice for the channel, else the seller's default, else the catalogue's. */
export function channelState(
  preferences: NotificationPreferences,
  event: NotificationEvent,
  channel: Channel,
): boolean {
  return (
    preferences.event_channels[event.id]?.[channel] ??
    preferences.defaults[channel] ??
    event.default_channels.includes(channel)
  );
}

/** True when the event carries its own choice for the channel, even one equal to the default. */
export function isOverridden(
  preferences: NotificationPreferences,
  eventId: string,
  channel: Channel,
): boolean {
  return preferences.event_channels[eventId]?.[channel] !== undefined;
}

export function hasOverrides(preferences: NotificationPreferences, eventId: string): boolean {
  return CHANNELS.some((channel) => isOverridden(preferences, eventId, channel));
}

export function withEventChannel(
  preferences: NotificationPreferences,
  eventId: string,
  channel: Channel,
  on: boolean,
): NotificationPreferences {
  return {
    ...preferences,
    event_channels: {
      ...preferences.event_channels,
      [eventId]: { ...preferences.event_channels[eventId], [channel]: on },
    },
  };
}

/** Drops all of the event's own choices, and so the event itself from `event_channels`. */
export function withEventReset(
  preferences: NotificationPreferences,
  eventId: string,
): NotificationPreferences {
  const rest = Object.fromEntries(
    Object.entries(preferences.event_channels).filter(([id]) => id !== eventId),
  );
  return { ...preferences, event_channels: rest };
}

export function withDefaultChannel(
  preferences: NotificationPreferences,
  channel: Channel,
  on: boolean,
): NotificationPreferences {
  return { ...preferences, defaults: { ...preferences.defaults, [channel]: on } };
}

export function whatsappSources(preferences: NotificationPreferences): readonly OrderSource[] {
  return preferences.new_order_whatsapp_sources ?? DEFAULT_WHATSAPP_SOURCES;
}

/** Turns one source on or off; the list keeps the sources' fixed order. */
export function withWhatsappSource(
  preferences: NotificationPreferences,
  source: OrderSource,
  on: boolean,
): NotificationPreferences {
  const chosen = new Set(whatsappSources(preferences));
  if (on) chosen.add(source);
  else chosen.delete(source);
  return {
    ...preferences,
    new_order_whatsapp_sources: ORDER_SOURCES.map((entry) => entry.value).filter((value) =>
      chosen.has(value),
    ),
  };
}

/**
 * Lays a change over the quiet hours. Turning them on picks the device's time zone when
 * none is set yet, so the hours mean something the moment they are saved.
 */
export function withQuietHours(
  preferences: NotificationPreferences,
  change: Partial<QuietHours>,
  deviceZone: string,
): NotificationPreferences {
  const quiet = { ...preferences.quiet_hours, ...change };
  if (change.enabled === true && quiet.timezone === '') quiet.timezone = deviceZone;
  return { ...preferences, quiet_hours: quiet };
}

export function isPreferencesDirty(
  draft: NotificationPreferences | null,
  saved: NotificationPreferences | null,
): boolean {
  if (draft === null) return false;
  return JSON.stringify(draft) !== JSON.stringify(saved);
}

/** Why a save was refused, with the texts each field shows. */
export interface SaveRefusal {
  message: string;
  start: string | null;
  end: string | null;
  quietHours: string;
}

/** Null when the preferences may be saved. */
export function validatePreferences(preferences: NotificationPreferences): SaveRefusal | null {
  const { enabled, start, end } = preferences.quiet_hours;
  if (!enabled || (start !== '' && end !== '')) return null;
  return {
    message: 'Add start and end times for Do Not Disturb.',
    start: start === '' ? 'Start time is required' : null,
    end: end === '' ? 'End time is required' : null,
    quietHours: 'Start and end times are required when Do Not Disturb is enabled.',
  };
}

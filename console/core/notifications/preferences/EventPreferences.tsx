import { RotateCcw } from 'lucide-react';
import { useId } from 'react';
import { Button, Card, Chip, Switch } from '../../../ui';
import {
  CHANNELS,
  CHANNEL_LABELS,
  NEW_ORDER_EVENT,
  ORDER_SOURCES,
  channelState,
  hasOverrides,
  isOverridden,
  localized,
  whatsappSources,
  type EventGroup,
  type NotificationEvent,
  type NotificationPreferences,
} from './preferencesModel';
import { useNotificationPreferencesStore } from './notificationPreferencesStore';
import './EventPreferences.css';

function WhatsAppSources({ draft }: { draft: NotificationPreferences }) {
  const chosen = whatsappSources(draft);
  const toggle = useNotificationPreferencesStore((state) => state.toggleNewOrderWhatsAppSource);
  const titleId = useId();
  return (
    <div className="prefs-sources" role="group" aria-labelledby={titleId}>
      <p id={titleId} className="prefs-sources__title">
        Send WhatsApp for
      </p>
      <div className="prefs-sources__chips">
        {ORDER_SOURCES.map((source) => (
          <Chip
            key={source.value}
            selected={chosen.includes(source.value)}
            onSelectedChange={(on) => {
              toggle(source.value, on);
            }}
          >
            {source.label}
          </Chip>
        ))}
      </div>
      <p className="prefs-sources__note">
        Online Store orders need your attention, so they are on by default. Inbox and push still
        cover every order.
      </p>
      {chosen.length === 0 && (
        <p className="prefs-sources__warning" role="status">
          No order sources selected — you won't get WhatsApp alerts for new orders.
        </p>
      )}
    </div>
  );
}

function EventRow({ event, draft }: { event: NotificationEvent; draft: NotificationPreferences }) {
  const setEventChannel = useNotificationPreferencesStore((state) => state.setEventChannel);
  const resetEventChannels = useNotificationPreferencesStore((state) => state.resetEventChannels);
  const label = localized(event.label, draft.language);
  const description = localized(event.description, draft.language);
  const showSources = event.id === NEW_ORDER_EVENT && channelState(draft, event, 'whatsapp');
  return (
    <li className="prefs-event">
      <div className="prefs-event__head">
        <div className="prefs-event__text">
          <p className="prefs-event__label">{label}</p>
          {description !== '' && <p className="prefs-event__description">{description}</p>}
          {event.critical && (
            <p className="prefs-event__critical">Alerts even during Do Not Disturb</p>
          )}
        </div>
        {hasOverrides(draft, event.id) && (
          <Button
            variant="ghost"
            size="sm"
            icon={<RotateCcw />}
            onClick={() => {
              resetEventChannels(event.id);
            }}
          >
            Reset to defaults
          </Button>
        )}
      </div>
      <div className="prefs-event__channels" role="group" aria-label={label}>
        {CHANNELS.map((channel) => (
          <Switch
            key={channel}
            className="prefs-event__channel"
            label={CHANNEL_LABELS[channel]}
            // A choice made for this event is marked, even when it equals the default.
            description={isOverridden(draft, event.id, channel) ? 'Custom' : undefined}
            checked={channelState(draft, event, channel)}
            onCheckedChange={(on) => {
              setEventChannel(event.id, channel, on);
            }}
          />
        ))}
      </div>
      {showSources && <WhatsAppSources draft={draft} />}
    </li>
  );
}

/** One group of the catalogue's events with a switch per channel for each. */
export function EventGroupCard({
  group,
  draft,
}: {
  group: EventGroup;
  draft: NotificationPreferences;
}) {
  return (
    <Card title={group.title} padding="none">
      <ul className="prefs-events">
        {group.events.map((event) => (
          <EventRow key={event.id} event={event} draft={draft} />
        ))}
      </ul>
    </Card>
  );
}

import { ChevronRight, MessageCircle, RefreshCw } from 'lucide-react';
import { useEffect, useMemo } from 'react';
import { useNavigate } from 'react-router';
import {
  Button,
  Card,
  EmptyState,
  PageHeader,
  RadioCards,
  Skeleton,
  SkeletonText,
} from '../../../ui';
import { EventGroupCard } from './EventPreferences';
import { LANGUAGES, groupEvents, type Language } from './preferencesModel';
import { useNotificationPreferencesStore } from './notificationPreferencesStore';
import { QuietHoursSection } from './QuietHoursSection';
import { useUnsavedChanges } from '../../frame/useUnsavedChanges';
import { usePreferencesEditing } from './usePreferencesEditing';
import './NotificationPreferencesScreen.css';

export const WHATSAPP_RECIPIENTS_PATH = '/settings/whatsapp-recipients';

const LANGUAGE_OPTIONS = LANGUAGES.map((language) => ({
  value: language.value,
  title: language.label,
}));

function isLanguage(value: string): value is Language {
  return LANGUAGES.some((language) => language.value === value);
}

function PreferencesSkeleton() {
  return (
    <div className="prefs-screen__sections" aria-hidden="true">
      {[0, 1, 2].map((card) => (
        <Card key={card}>
          <div className="prefs-skeleton">
            <Skeleton shape="title" width="third" />
            <SkeletonText lines={3} />
          </div>
        </Card>
      ))}
    </div>
  );
}

/** Which notifications reach the seller, on which channels, in which language and when. */
export function NotificationPreferencesScreen() {
  const navigate = useNavigate();
  const catalog = useNotificationPreferencesStore((state) => state.catalog);
  const draft = useNotificationPreferencesStore((state) => state.draft);
  const isLoading = useNotificationPreferencesStore((state) => state.isLoading);
  const error = useNotificationPreferencesStore((state) => state.error);
  const refusal = useNotificationPreferencesStore((state) => state.refusal);
  const setLanguage = useNotificationPreferencesStore((state) => state.setLanguage);
  const { isDirty, isSaving, save, discard } = usePreferencesEditing();
  const groups = useMemo(() => groupEvents(catalog), [catalog]);

  useUnsavedChanges(isDirty, { onSave: save, onDiscard: discard });

  useEffect(() => {
    void useNotificationPreferencesStore.getState().refresh();
  }, []);

  const retry = () => void useNotificationPreferencesStore.getState().refresh();

  const header = (
    <PageHeader
      title="Notifications"
      subtitle="Manage notification preferences"
      actions={
        isDirty && (
          <>
            <Button variant="ghost" disabled={isSaving} onClick={discard}>
              Discard
            </Button>
            <Button variant="primary" loading={isSaving} onClick={() => void save()}>
              Save
            </Button>
          </>
        )
      }
    />
  );

  if (draft === null) {
    return (
      <div className="prefs-screen" aria-busy={isLoading || undefined}>
        {header}
        {isLoading || error === null ? (
          <PreferencesSkeleton />
        ) : (
          <Card>
            <EmptyState
              size="compact"
              title="Notification preferences could not be loaded."
              text={error}
              action={
                <Button icon={<RefreshCw />} onClick={retry}>
                  Retry
                </Button>
              }
            />
          </Card>
        )}
      </div>
    );
  }

  return (
    <div className="prefs-screen">
      {header}
      {error !== null && (
        <div className="prefs-screen__error" role="alert">
          <span>{error}</span>
          <Button size="sm" icon={<RefreshCw />} loading={isLoading} onClick={retry}>
            Retry
          </Button>
        </div>
      )}
      <div className="prefs-screen__sections">
        <Card
          title="Notification language"
          subtitle="Choose the language used for notification titles and descriptions."
        >
          <RadioCards
            label="Notification language"
            hideLabel
            options={LANGUAGE_OPTIONS}
            value={draft.language}
            onChange={(value) => {
              if (isLanguage(value)) setLanguage(value);
            }}
          />
        </Card>

        {groups.map((group) => (
          <EventGroupCard key={group.group} group={group} draft={draft} />
        ))}

        <QuietHoursSection quiet={draft.quiet_hours} refusal={refusal} />

        <Card padding="none">
          <button
            type="button"
            className="prefs-link"
            onClick={() => void navigate(WHATSAPP_RECIPIENTS_PATH)}
          >
            <span className="prefs-link__icon" aria-hidden="true">
              <MessageCircle />
            </span>
            <span className="prefs-link__text">
              <span className="prefs-link__title">WhatsApp numbers</span>
              <span className="prefs-link__subtitle">Manage where you receive WhatsApp alerts</span>
            </span>
            <ChevronRight className="prefs-link__chevron" aria-hidden="true" />
          </button>
        </Card>
      </div>
    </div>
  );
}

import { useId, useMemo } from 'react';
import { Card, Select, Switch } from '../../../ui';
import type { QuietHours, SaveRefusal } from './preferencesModel';
import { useNotificationPreferencesStore } from './notificationPreferencesStore';
import { HOURS, MINUTES, joinTime, splitTime, timeZoneChoices } from './quietHoursTime';
import './QuietHoursSection.css';

const HOUR_OPTIONS = HOURS.map((hour) => ({ value: hour, label: hour }));
const MINUTE_OPTIONS = MINUTES.map((minute) => ({ value: minute, label: minute }));

function TimeSelect({
  label,
  value,
  error,
  onChange,
}: {
  label: string;
  value: string;
  error: string | null;
  onChange: (time: string) => void;
}) {
  const labelId = useId();
  const errorId = useId();
  const parts = splitTime(value);
  return (
    <div
      className="prefs-time"
      role="group"
      aria-labelledby={labelId}
      aria-describedby={error === null ? undefined : errorId}
    >
      <span id={labelId} className="prefs-time__label">
        {label}
      </span>
      <div className="prefs-time__parts">
        <Select
          label={`${label} hour`}
          hideLabel
          placeholder="--"
          options={HOUR_OPTIONS}
          value={parts.hour === '' ? undefined : parts.hour}
          onChange={(hour) => {
            onChange(joinTime({ hour }, value));
          }}
        />
        <span className="prefs-time__colon" aria-hidden="true">
          :
        </span>
        <Select
          label={`${label} minute`}
          hideLabel
          placeholder="--"
          options={MINUTE_OPTIONS}
          value={parts.minute === '' ? undefined : parts.minute}
          onChange={(minute) => {
            onChange(joinTime({ minute }, value));
          }}
        />
      </div>
      {error !== null && (
        <p id={errorId} className="prefs-time__error">
          {error}
        </p>
      )}
    </div>
  );
}

/** Do Not Disturb: quiet hours, their time zone, and whether critical alerts still come. */
export function QuietHoursSection({
  quiet,
  refusal,
}: {
  quiet: QuietHours;
  refusal: SaveRefusal | null;
}) {
  const setQuietHours = useNotificationPreferencesStore((state) => state.setQuietHours);
  const zones = useMemo(() => {
    const choices = timeZoneChoices();
    // A zone saved elsewhere that this device does not list must still show as chosen.
    const list =
      quiet.timezone !== '' && !choices.includes(quiet.timezone)
        ? [quiet.timezone, ...choices]
        : choices;
    return list.map((zone) => ({ value: zone, label: zone }));
  }, [quiet.timezone]);
  const change = (patch: Partial<QuietHours>) => {
    setQuietHours(patch);
  };

  return (
    <Card>
      <Switch
        className="prefs-quiet__toggle"
        label="Do Not Disturb"
        description="Pause non-critical notifications during your quiet hours."
        checked={quiet.enabled}
        onCheckedChange={(enabled) => {
          change({ enabled });
        }}
      />
      {quiet.enabled && (
        <div className="prefs-quiet__fields">
          <div className="prefs-quiet__times">
            <TimeSelect
              label="Start"
              value={quiet.start}
              error={refusal?.start ?? null}
              onChange={(start) => {
                change({ start });
              }}
            />
            <TimeSelect
              label="End"
              value={quiet.end}
              error={refusal?.end ?? null}
              onChange={(end) => {
                change({ end });
              }}
            />
            <Select
              className="prefs-quiet__zone"
              label="Timezone"
              placeholder="Select timezone"
              options={zones}
              value={quiet.timezone === '' ? undefined : quiet.timezone}
              onChange={(timezone) => {
                change({ timezone });
              }}
            />
          </div>
          {refusal !== null && (
            <p className="prefs-quiet__error" role="alert">
              {refusal.quietHours}
            </p>
          )}
          <Switch
            label="Allow critical alerts"
            description="Payment failures still ping you"
            checked={quiet.allow_critical}
            onCheckedChange={(allowCritical) => {
              change({ allow_critical: allowCritical });
            }}
          />
        </div>
      )}
    </Card>
  );
}

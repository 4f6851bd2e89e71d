import {
  ChartLine,
  ChevronRight,
  Megaphone,
  MonitorSmartphone,
  Percent,
  Settings,
  Store,
  Wallet,
  type LucideIcon,
} from 'lucide-react';
import { setForcedOffline } from '../storage/forcedOffline';
import { useSyncStatus } from '../sync/useSyncStatus';
import { Drawer, Switch } from '../../ui';
import { POS_PATH } from './kioskState';
import { MORE_PANEL_ENTRIES } from './narrowNavigation';
import { canUseTill } from './permissions';
import { usePermissionCheck } from './usePermissionCheck';
import { offlineModeSubtitle } from './offlineSwitch';
import { SETTINGS_PATH } from './sidebarNavigation';
import './MorePanel.css';

const ENTRY_ICONS: Readonly<Record<string, LucideIcon>> = {
  '/finance': Wallet,
  '/analytics': ChartLine,
  '/marketing': Megaphone,
  '/discounts': Percent,
  '/online-store/themes': Store,
  '/pos': MonitorSmartphone,
};

export interface MorePanelProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Called with the chosen path once the panel has closed. */
  onChoose: (to: string) => void;
}

/** The "More" panel of the narrow frame: the rest of the console and the offline switch. */
export function MorePanel({ open, onOpenChange, onChoose }: MorePanelProps) {
  const status = useSyncStatus();
  const mayUseTill = canUseTill(usePermissionCheck());
  const entries = MORE_PANEL_ENTRIES.filter((entry) => entry.to !== POS_PATH || mayUseTill);
  const choose = (to: string) => {
    onOpenChange(false);
    onChoose(to);
  };
  return (
    <Drawer
      open={open}
      onOpenChange={onOpenChange}
      side="bottom"
      title="More options"
      hideTitle
      className="more-panel"
    >
      <ul className="more-panel__list">
        {entries.map((entry) => {
          const Icon = ENTRY_ICONS[entry.to] ?? ChevronRight;
          return (
            <li key={entry.to}>
              {entry.section !== undefined && (
                <p className="more-panel__section">{entry.section}</p>
              )}
              <button
                type="button"
                className="more-panel__entry"
                onClick={() => {
                  choose(entry.to);
                }}
              >
                <Icon className="more-panel__icon" aria-hidden="true" />
                <span className="more-panel__label">{entry.label}</span>
                <ChevronRight className="more-panel__chevron" aria-hidden="true" />
              </button>
            </li>
          );
        })}
      </ul>
      <Switch
        className="more-panel__offline"
        label="Offline mode"
        description={offlineModeSubtitle(status)}
        checked={status.forcedOffline}
        onCheckedChange={setForcedOffline}
      />
      <button
        type="button"
        className="more-panel__entry"
        onClick={() => {
          choose(SETTINGS_PATH);
        }}
      >
        <Settings className="more-panel__icon" aria-hidden="true" />
        <span className="more-panel__label">Settings</span>
        <ChevronRight className="more-panel__chevron" aria-hidden="true" />
      </button>
    </Drawer>
  );
}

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
import { MORE_PANEL_ENTRIES } from './narrowNavigation';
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
        {MORE_PANEL_ENTRIES.map((entry) => {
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

import { useState, type ReactNode } from 'react';
import { Outlet, useNavigate } from 'react-router';
import { useNotificationsPoller } from '../notifications/useNotificationsPoller';
import { cx } from '../../ui';
import { CommandPalette } from './CommandPalette';
import { usesWideFrame } from './layoutClass';
import { NarrowFrame } from './NarrowFrame';
import { PAYOUT_SETTINGS_PATH } from './payoutPrompt';
import { PayoutSetupModal } from './PayoutSetupModal';
import { ScreenBoundary } from './ScreenBoundary';
import { useScreenHost } from './ScreenSlot';
import { useCommandShortcut } from './useCommandShortcut';
import { useDelayedNavigate } from './useDelayedNavigate';
import { useLayoutClass } from './useLayoutClass';
import { usePayoutPrompt } from './usePayoutPrompt';
import { WideFrame } from './WideFrame';
import './frameTokens.css';
import './AppFrame.css';

/** The palette closes first and the next screen follows a moment later. */
export const PALETTE_NAVIGATE_DELAY_MS = 80;

/**
 * Everything around a signed-in screen: the wide frame (top bar and sidebar) on desktop
 * windows, the narrow frame (top bar, drawer and tab bar) below that, the command
 * palette on Ctrl+K or Cmd+K, and the payout setup prompt.
 */
export function AppFrame({ children }: { children?: ReactNode }) {
  const layout = useLayoutClass();
  const wide = usesWideFrame(layout);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const navigateLater = useDelayedNavigate();
  // The screen's code may still be on its way: its place waits for it, the frame does not.
  const content = <ScreenBoundary placement="frame">{children ?? <Outlet />}</ScreenBoundary>;
  const screen = useScreenHost(content);
  // The bell's count and desktop notifications follow the inbox while the frame is up.
  useNotificationsPoller();

  useCommandShortcut(() => {
    setPaletteOpen((open) => !open);
  });

  const openPalette = () => {
    setPaletteOpen(true);
  };

  return (
    <div
      className={cx('app-frame', wide ? 'app-frame--wide' : 'app-frame--narrow')}
      data-layout={layout}
    >
      {wide ? (
        <WideFrame onOpenSearch={openPalette}>{screen.slot}</WideFrame>
      ) : (
        <NarrowFrame>{screen.slot}</NarrowFrame>
      )}
      {screen.portal}
      <CommandPalette
        open={paletteOpen}
        onOpenChange={setPaletteOpen}
        onChoose={(to) => {
          navigateLater(to, PALETTE_NAVIGATE_DELAY_MS);
        }}
      />
      <PayoutPrompt />
    </div>
  );
}

function PayoutPrompt() {
  const navigate = useNavigate();
  const { shown, dismiss } = usePayoutPrompt();
  if (!shown) return null;
  return (
    <PayoutSetupModal
      onLater={dismiss}
      onSetUp={() => {
        dismiss();
        void navigate(PAYOUT_SETTINGS_PATH);
      }}
    />
  );
}

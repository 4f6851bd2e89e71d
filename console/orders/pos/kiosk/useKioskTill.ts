/**
 * The kiosk's running parts on the till screen: the idle reset and the storefront
 * colours.
 */
import { useEffect, useState } from 'react';
import { themeAPI } from '../../../core/api/facades/storeAPI';
import { startNewSale, useTillStore } from '../tillStore';
import { startIdleReset } from './kioskIdle';
import { deviceStorage } from './kioskPin';
import {
  KIOSK_THEME_COLORS_KEY,
  kioskColorVars,
  loadKioskColors,
  parseCachedColors,
  type KioskColors,
} from './kioskTheme';

/** While `active`, clears a sale left untouched for 90 s; `onReset` closes the till's own dialogs. */
export function useKioskIdleReset(active: boolean, onReset: () => void): void {
  useEffect(() => {
    if (!active) return;
    const idle = startIdleReset({
      paymentInFlight: () => useTillStore.getState().paymentInFlight,
      reset: () => {
        startNewSale();
        onReset();
      },
    });
    const touched = () => {
      idle.touch();
    };
    const events = ['pointerdown', 'keydown', 'wheel'] as const;
    for (const name of events) window.addEventListener(name, touched, { capture: true });
    return () => {
      idle.stop();
      for (const name of events) window.removeEventListener(name, touched, { capture: true });
    };
  }, [active, onReset]);
}

/**
 * While `active`, the storefront colours as CSS variables on the document root: the kiosk
 * owns the whole window, and the cart sheet and dialogs render outside the till element.
 */
export function useKioskColors(active: boolean): void {
  const [colors, setColors] = useState<KioskColors | null>(() =>
    parseCachedColors(deviceStorage.read(KIOSK_THEME_COLORS_KEY)),
  );
  useEffect(() => {
    if (!active) return;
    let current = true;
    void loadKioskColors(() => themeAPI.list(), deviceStorage).then((loaded) => {
      if (current) setColors(loaded);
    });
    return () => {
      current = false;
    };
  }, [active]);
  useEffect(() => {
    if (!active) return;
    const root = document.documentElement.style;
    const vars = Object.entries(kioskColorVars(colors));
    for (const [name, value] of vars) root.setProperty(name, value);
    return () => {
      for (const [name] of vars) root.removeProperty(name);
    };
  }, [active, colors]);
}

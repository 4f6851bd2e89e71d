import { useEffect, useState, useSyncExternalStore } from 'react';
import { useLocation } from 'react-router';
import { sellerAPI } from '../api/facades/sellerAPI';
import { readLocal, writeLocal } from '../platform/localStore';
import { useSeller } from '../session/authStore';
import type { SellerProfile } from '../session/sessionRecords';
import {
  mayAskForPayouts,
  PAYOUT_PROMPT_LATER_KEY,
  PAYOUT_SCREEN_READY,
  payoutMethodOf,
  shouldShowPayoutPrompt,
  withLater,
  type PayoutMethodState,
} from './payoutPrompt';
import { usePermissionCheck } from './usePermissionCheck';

const laterListeners = new Set<() => void>();

function subscribeLater(onChange: () => void): () => void {
  laterListeners.add(onChange);
  return () => {
    laterListeners.delete(onChange);
  };
}

function readLater(): string | null {
  return readLocal(PAYOUT_PROMPT_LATER_KEY);
}

/** Remembers on this device that the seller put the prompt off, across reloads and the till. */
function putOff(sellerId: string): void {
  writeLocal(PAYOUT_PROMPT_LATER_KEY, withLater(readLater(), sellerId));
  for (const listener of laterListeners) listener();
}

/**
 * The payout method of `seller`, read from the payout settings while `wanted`. Read again
 * whenever the seller record is replaced: the payout screen refreshes it after every
 * change of method.
 */
function usePayoutMethod(seller: SellerProfile | null, wanted: boolean): PayoutMethodState {
  const [known, setKnown] = useState<{ seller: SellerProfile; method: PayoutMethodState } | null>(
    null,
  );
  useEffect(() => {
    if (!wanted || seller === null) return;
    let current = true;
    sellerAPI.getPayoutSettings().then(
      (answer) => {
        if (current) setKnown({ seller, method: payoutMethodOf(answer.data) });
      },
      () => {
        // Unread settings (offline, say) never count as "no method": the prompt waits.
        if (current) setKnown({ seller, method: 'unknown' });
      },
    );
    return () => {
      current = false;
    };
  }, [seller, wanted]);
  return known?.seller === seller ? known.method : 'unknown';
}

export interface PayoutPromptState {
  shown: boolean;
  /** "Later", and "Set up now" on its way to the payout screen. */
  dismiss: () => void;
}

export function usePayoutPrompt(): PayoutPromptState {
  const seller = useSeller();
  const hasPermission = usePermissionCheck();
  const { pathname } = useLocation();
  const laterText = useSyncExternalStore(subscribeLater, readLater, () => null);
  const input = {
    seller,
    canManagePayouts: hasPermission('manage_payouts'),
    pathname,
    laterText,
    destinationReady: PAYOUT_SCREEN_READY,
  };
  const payoutMethod = usePayoutMethod(seller, mayAskForPayouts(input));
  return {
    shown: shouldShowPayoutPrompt({ ...input, payoutMethod }),
    dismiss: () => {
      putOff(seller?._id ?? '');
    },
  };
}

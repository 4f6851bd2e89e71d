import { useEffect, useState } from 'react';
import { sellerAPI } from '../api/facades/sellerAPI';
import { useAuthStore } from '../session/authStore';
import { storeAddress } from '../storeAddress';

/**
 * The profile read for the store address, once per console session and seller: later
 * screens reuse it. Until it arrives (or when it cannot be read) the session's copy of
 * the seller answers.
 */
let fetched: { sellerId: string; address: string } | null = null;
let inFlight: { sellerId: string; promise: Promise<string> } | null = null;

function fetchAddress(sellerId: string): Promise<string> {
  if (inFlight?.sellerId === sellerId) return inFlight.promise;
  const promise = sellerAPI.getProfile().then((response) => {
    const address = storeAddress(response.data);
    fetched = { sellerId, address };
    return address;
  });
  inFlight = { sellerId, promise };
  void promise
    .catch(() => undefined)
    .finally(() => {
      if (inFlight?.promise === promise) inFlight = null;
    });
  return promise;
}

/** The store's address (without a scheme), or empty when it has none. */
export function useStoreUrl(): string {
  const seller = useAuthStore((state) => state.seller);
  const sellerId = typeof seller?._id === 'string' ? seller._id : '';
  const [loaded, setLoaded] = useState(fetched);

  useEffect(() => {
    if (sellerId === '' || fetched?.sellerId === sellerId) return undefined;
    let current = true;
    fetchAddress(sellerId).then(
      (address) => {
        if (current) setLoaded({ sellerId, address });
      },
      () => {
        // Offline: the session's copy of the seller is the best there is.
      },
    );
    return () => {
      current = false;
    };
  }, [sellerId]);

  const known = loaded?.sellerId === sellerId ? loaded : fetched;
  return known?.sellerId === sellerId ? known.address : storeAddress(seller);
}

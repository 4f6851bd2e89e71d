import { useCallback, useEffect, useState } from 'react';

/** How long "Link copied" stays after a receipt link is copied. */
export const LINK_COPIED_MS = 2_000;

/** Whether "Link copied" shows, and the call that shows it for two seconds. */
export function useLinkCopied(): [copied: boolean, markCopied: () => void] {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => {
      setCopied(false);
    }, LINK_COPIED_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [copied]);
  const markCopied = useCallback(() => {
    setCopied(true);
  }, []);
  return [copied, markCopied];
}

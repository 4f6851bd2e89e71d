/**
 * "Share store": the share sheet on a touch device that has one, else the clipboard,
 * else the link shown with a prompt to copy it by hand. The browser's interfaces come in
 * as parameters so each way can be tried on its own.
 */
import { storeLink } from '../storeAddress';

export interface ShareSurface {
  /** A touch device with a share sheet. */
  canShare(): boolean;
  share(data: { title: string; text: string; url: string }): Promise<void>;
  /** Copies the text; rejects when no way of copying worked. */
  copy(text: string): Promise<void>;
  prompt(message: string, value: string): void;
  /** Shows a message to the seller (a toast). */
  tell(message: string): void;
  openDomains(): void;
}

function isAbort(error: unknown): boolean {
  return error instanceof Error && error.name === 'AbortError';
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export async function shareStore(address: string, surface: ShareSurface): Promise<void> {
  if (address === '') {
    surface.tell('Add a domain first to share your store link.');
    surface.openDomains();
    return;
  }
  const link = storeLink(address);
  try {
    if (surface.canShare()) {
      try {
        await surface.share({ title: 'My store', text: link, url: link });
      } catch (error) {
        if (isAbort(error)) return;
        throw error;
      }
      return;
    }
    try {
      await surface.copy(link);
    } catch {
      surface.tell(link);
      surface.prompt('Copy your store link', link);
      return;
    }
    surface.tell(`Store link copied: ${link}`);
  } catch (error) {
    surface.tell(`Could not share: ${messageOf(error)}`);
  }
}

/** Copies with the clipboard interface, else by selecting the text in a hidden field. */
export async function copyText(text: string): Promise<void> {
  const clipboard = typeof navigator === 'undefined' ? undefined : navigator.clipboard;
  if (typeof clipboard?.writeText === 'function') {
    try {
      await clipboard.writeText(text);
      return;
    } catch {
      // Refused (no focus, no permission): try the old way below.
    }
  }
  const field = document.createElement('textarea');
  field.value = text;
  field.setAttribute('readonly', '');
  field.className = 'k-visually-hidden';
  document.body.appendChild(field);
  try {
    field.select();
    // The deprecated command is the only way left once the clipboard interface is refused.
    // eslint-disable-next-line @typescript-eslint/no-deprecated
    if (!document.execCommand('copy')) throw new Error('Copying was refused');
  } finally {
    field.remove();
  }
}

/** The browser's share sheet, clipboard and prompt. */
export function browserShareSurface(
  tell: (message: string) => void,
  openDomains: () => void,
): ShareSurface {
  return {
    canShare: () =>
      typeof navigator !== 'undefined' &&
      typeof navigator.share === 'function' &&
      navigator.maxTouchPoints > 0,
    share: (data) => navigator.share(data),
    copy: copyText,
    prompt: (message, value) => {
      window.prompt(message, value);
    },
    tell,
    openDomains,
  };
}

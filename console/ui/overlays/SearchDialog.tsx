import * as RadixDialog from '@radix-ui/react-dialog';
import type { ReactNode, RefObject } from 'react';
import { cx } from '../internal/cx';
import { useReturnFocus } from './useReturnFocus';
import './Backdrop.css';
import './SearchDialog.css';

export interface SearchDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Names the dialog for screen readers; not shown. */
  title: string;
  /** `top`: a panel near the top of the window (a command palette); `full`: the whole window. */
  placement?: 'top' | 'full';
  /** Focused when the dialog opens, instead of the first focusable element. */
  initialFocus?: RefObject<HTMLElement | null>;
  children: ReactNode;
  className?: string;
}

/**
 * A modal surface without a header, built around a search field: focus is trapped
 * inside, Escape and the backdrop close it, and focus returns to whatever opened it.
 */
export function SearchDialog({
  open,
  onOpenChange,
  title,
  placement = 'top',
  initialFocus,
  children,
  className,
}: SearchDialogProps) {
  const returnFocus = useReturnFocus();
  return (
    <RadixDialog.Root open={open} onOpenChange={onOpenChange}>
      <RadixDialog.Portal>
        {placement === 'top' && <RadixDialog.Overlay className="k-backdrop" />}
        <RadixDialog.Content
          className={cx('k-search-dialog', `k-search-dialog--${placement}`, className)}
          aria-describedby={undefined}
          onOpenAutoFocus={(event) => {
            returnFocus.rememberOpener();
            if (initialFocus?.current) {
              event.preventDefault();
              initialFocus.current.focus();
            }
          }}
          onCloseAutoFocus={returnFocus.onCloseAutoFocus}
        >
          <RadixDialog.Title className="k-visually-hidden">{title}</RadixDialog.Title>
          {children}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}

import * as RadixDialog from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { useRef, type ReactElement, type ReactNode, type SyntheticEvent } from 'react';
import { IconButton } from '../actions/IconButton';
import { cx } from '../internal/cx';
import { useReturnFocus } from './useReturnFocus';
import './Backdrop.css';
import './Dialog.css';

export type DialogSize = 'sm' | 'md' | 'lg';

const FIRST_FIELD =
  '.k-dialog__body :is(input, textarea, select, [role="combobox"]):not(:disabled, [readonly])';

export interface DialogProps {
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  /** An element that opens the dialog; focus returns to it on close. */
  trigger?: ReactElement;
  title: string;
  description?: ReactNode;
  /** Buttons at the bottom, primary last. */
  footer?: ReactNode;
  /** Makes body and footer one form, so Enter in a field submits it. */
  onSubmit?: () => void;
  size?: DialogSize;
  /** Hides the close button (the footer then must offer a way out; Escape still works). */
  hideClose?: boolean;
  children?: ReactNode;
  className?: string;
  /** For alerts that need a decision (ConfirmDialog). */
  role?: 'dialog' | 'alertdialog';
  onOpenAutoFocus?: (event: Event) => void;
}

/**
 * A modal window: focus is trapped inside, Escape and the backdrop close it, and focus
 * returns to whatever opened it.
 */
export function Dialog({
  open,
  onOpenChange,
  trigger,
  title,
  description,
  footer,
  onSubmit,
  size = 'md',
  hideClose = false,
  children,
  className,
  role = 'dialog',
  onOpenAutoFocus,
}: DialogProps) {
  const contentRef = useRef<HTMLDivElement>(null);
  const returnFocus = useReturnFocus();
  // Focus the first field rather than the close button, so typing can start at once.
  const handleOpenAutoFocus = (event: Event) => {
    returnFocus.rememberOpener();
    onOpenAutoFocus?.(event);
    if (event.defaultPrevented) return;
    const field = contentRef.current?.querySelector<HTMLElement>(FIRST_FIELD);
    if (field) {
      event.preventDefault();
      field.focus();
    }
  };
  const handleSubmit = (event: SyntheticEvent<HTMLFormElement>) => {
    event.preventDefault();
    onSubmit?.();
  };
  const inner = (
    <>
      {children !== undefined && <div className="k-dialog__body">{children}</div>}
      {footer !== undefined && <div className="k-dialog__footer">{footer}</div>}
    </>
  );

  return (
    <RadixDialog.Root open={open} onOpenChange={onOpenChange}>
      {trigger !== undefined && <RadixDialog.Trigger asChild>{trigger}</RadixDialog.Trigger>}
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="k-backdrop" />
        <RadixDialog.Content
          className={cx('k-dialog', `k-dialog--${size}`, className)}
          ref={contentRef}
          role={role}
          onOpenAutoFocus={handleOpenAutoFocus}
          onCloseAutoFocus={returnFocus.onCloseAutoFocus}
          // Without a description Radix would point aria-describedby at nothing.
          {...(description === undefined ? { 'aria-describedby': undefined } : {})}
        >
          <div className="k-dialog__header">
            <div className="k-dialog__heading">
              <RadixDialog.Title className="k-dialog__title">{title}</RadixDialog.Title>
              {description !== undefined && (
                <RadixDialog.Description className="k-dialog__description">
                  {description}
                </RadixDialog.Description>
              )}
            </div>
            {!hideClose && (
              <RadixDialog.Close asChild>
                <IconButton aria-label="Close" icon={<X />} size="sm" className="k-dialog__close" />
              </RadixDialog.Close>
            )}
          </div>
          {onSubmit !== undefined ? (
            <form className="k-dialog__form" onSubmit={handleSubmit} noValidate>
              {inner}
            </form>
          ) : (
            inner
          )}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}

/** Closes the surrounding Dialog or Drawer when the wrapped button is pressed. */
export function DialogClose({ children }: { children: ReactElement }) {
  return <RadixDialog.Close asChild>{children}</RadixDialog.Close>;
}

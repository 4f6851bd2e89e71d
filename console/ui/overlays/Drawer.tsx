import * as RadixDialog from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import type { ReactElement, ReactNode } from 'react';
import { IconButton } from '../actions/IconButton';
import { cx } from '../internal/cx';
import { useReturnFocus } from './useReturnFocus';
import './Backdrop.css';
import './Drawer.css';

export type DrawerSide = 'left' | 'right' | 'bottom';

export interface DrawerProps {
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  trigger?: ReactElement;
  side?: DrawerSide;
  title: string;
  /** Keeps the title for screen readers only (a navigation drawer with its own heading). */
  hideTitle?: boolean;
  description?: ReactNode;
  footer?: ReactNode;
  children?: ReactNode;
  className?: string;
}

/**
 * A panel sliding in from an edge: navigation on narrow windows (left), details or
 * filters (right), quick actions on a phone (bottom). Modal like a Dialog.
 */
export function Drawer({
  open,
  onOpenChange,
  trigger,
  side = 'right',
  title,
  hideTitle = false,
  description,
  footer,
  children,
  className,
}: DrawerProps) {
  const returnFocus = useReturnFocus();
  return (
    <RadixDialog.Root open={open} onOpenChange={onOpenChange}>
      {trigger !== undefined && <RadixDialog.Trigger asChild>{trigger}</RadixDialog.Trigger>}
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="k-backdrop" />
        <RadixDialog.Content
          className={cx('k-drawer', `k-drawer--${side}`, className)}
          onOpenAutoFocus={returnFocus.rememberOpener}
          onCloseAutoFocus={returnFocus.onCloseAutoFocus}
          {...(description === undefined ? { 'aria-describedby': undefined } : {})}
        >
          {side === 'bottom' && <span className="k-drawer__grip" aria-hidden="true" />}
          <div className={cx('k-drawer__header', hideTitle && 'k-drawer__header--bare')}>
            <div className={cx('k-drawer__heading', hideTitle && 'k-visually-hidden')}>
              <RadixDialog.Title className="k-drawer__title">{title}</RadixDialog.Title>
              {description !== undefined && (
                <RadixDialog.Description className="k-drawer__description">
                  {description}
                </RadixDialog.Description>
              )}
            </div>
            <RadixDialog.Close asChild>
              <IconButton aria-label="Close" icon={<X />} size="md" />
            </RadixDialog.Close>
          </div>
          <div className="k-drawer__body">{children}</div>
          {footer !== undefined && <div className="k-drawer__footer">{footer}</div>}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}

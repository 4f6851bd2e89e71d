import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import type { ReactNode } from 'react';
import { cx } from '../internal/cx';
import './Menu.css';

export interface MenuProps {
  /** The element that opens the menu; it must accept a ref (Button, IconButton). */
  trigger: ReactNode;
  children: ReactNode;
  align?: 'start' | 'center' | 'end';
  side?: 'top' | 'bottom';
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  className?: string;
}

/** A dropdown menu: arrow keys move, Enter chooses, Escape closes and returns focus. */
export function Menu({
  trigger,
  children,
  align = 'start',
  side = 'bottom',
  open,
  onOpenChange,
  className,
}: MenuProps) {
  return (
    <DropdownMenu.Root open={open} onOpenChange={onOpenChange}>
      <DropdownMenu.Trigger asChild>{trigger}</DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content
          className={cx('k-menu', className)}
          align={align}
          side={side}
          sideOffset={6}
          collisionPadding={8}
        >
          {children}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}

export interface MenuItemProps {
  children: ReactNode;
  onSelect?: () => void;
  icon?: ReactNode;
  /** A keyboard hint shown at the end, such as "Ctrl K". */
  shortcut?: string;
  tone?: 'default' | 'danger';
  disabled?: boolean;
}

export function MenuItem({
  children,
  onSelect,
  icon,
  shortcut,
  tone = 'default',
  disabled,
}: MenuItemProps) {
  return (
    <DropdownMenu.Item
      className={cx('k-menu__item', tone === 'danger' && 'k-menu__item--danger')}
      onSelect={onSelect}
      disabled={disabled}
    >
      {icon !== undefined && (
        <span className="k-menu__icon" aria-hidden="true">
          {icon}
        </span>
      )}
      <span className="k-menu__text">{children}</span>
      {shortcut !== undefined && <span className="k-menu__shortcut">{shortcut}</span>}
    </DropdownMenu.Item>
  );
}

/** A non-interactive heading inside a menu, such as the signed-in person's name. */
export function MenuLabel({ children, detail }: { children: ReactNode; detail?: ReactNode }) {
  return (
    <DropdownMenu.Label className="k-menu__label">
      <span className="k-menu__label-title">{children}</span>
      {detail !== undefined && <span className="k-menu__label-detail">{detail}</span>}
    </DropdownMenu.Label>
  );
}

export function MenuSeparator() {
  return <DropdownMenu.Separator className="k-menu__separator" />;
}

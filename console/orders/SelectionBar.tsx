import type { ReactNode } from 'react';
import { Button } from '../ui';
import './SelectionBar.css';

/** How many rows are picked, what can be done to them all, and a way to let them go. */
export function SelectionBar({
  text,
  onDeselect,
  children,
}: {
  /** "3 orders selected". */
  text: string;
  onDeselect: () => void;
  /** The bulk action buttons. */
  children: ReactNode;
}) {
  return (
    <div className="selection-bar" role="status">
      <span>{text}</span>
      {children}
      <Button variant="ghost" size="sm" onClick={onDeselect}>
        Deselect all
      </Button>
    </div>
  );
}

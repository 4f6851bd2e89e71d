import { Check } from 'lucide-react';
import type { ReactNode, Ref } from 'react';
import { cx } from '../../ui';
import './PrinterChoiceList.css';

export interface PrinterChoice {
  key: string;
  icon: ReactNode;
  title: string;
  line: string;
  /** The printer in use now; announced as pressed and marked. */
  current: boolean;
  /** How the current printer is marked, such as an "Active" badge; a tick when not given. */
  currentMark?: ReactNode;
}

export interface PrinterChoiceListProps {
  choices: readonly PrinterChoice[];
  onChoose: (key: string) => void;
  /** Lets the card move focus into the list. */
  listRef?: Ref<HTMLUListElement>;
  className?: string;
}

/** Printers to pick from, one button per printer, the current one ticked. */
export function PrinterChoiceList({
  choices,
  onChoose,
  listRef,
  className,
}: PrinterChoiceListProps) {
  return (
    <ul ref={listRef} className={cx('printer-choices', className)}>
      {choices.map((choice) => (
        <li key={choice.key}>
          <button
            type="button"
            className={cx('printer-choice', choice.current && 'printer-choice--current')}
            aria-pressed={choice.current}
            onClick={() => {
              onChoose(choice.key);
            }}
          >
            <span className="printer-choice__icon" aria-hidden="true">
              {choice.icon}
            </span>
            <span className="printer-choice__text">
              <span className="printer-choice__title">{choice.title}</span>
              <span className="printer-choice__line">{choice.line}</span>
            </span>
            {choice.current &&
              (choice.currentMark ?? (
                <Check className="printer-choice__check" aria-hidden="true" />
              ))}
          </button>
        </li>
      ))}
    </ul>
  );
}

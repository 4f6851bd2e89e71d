import * as RadioGroup from '@radix-ui/react-radio-group';
import { useId, type ReactNode } from 'react';
import { cx } from '../internal/cx';
import './RadioCards.css';

export interface RadioCardOption {
  value: string;
  title: string;
  description?: ReactNode;
  /** A lucide icon element shown at the card's start. */
  icon?: ReactNode;
  disabled?: boolean;
}

export interface RadioCardsProps {
  /** Names the group; shown as its heading unless hidden. */
  label: string;
  hideLabel?: boolean;
  options: readonly RadioCardOption[];
  value: string | undefined;
  onChange: (value: string) => void;
  /** Cards per row on wide screens; one per row below 600 px. */
  columns?: 1 | 2 | 3;
  error?: string;
  name?: string;
  className?: string;
}

/** A choice between a few options shown as cards, each with a title and a description. */
export function RadioCards({
  label,
  hideLabel = false,
  options,
  value,
  onChange,
  columns = 2,
  error,
  name,
  className,
}: RadioCardsProps) {
  const baseId = `k-radio-cards${useId().replace(/:/g, '')}`;
  const errorId = `${baseId}-error`;
  return (
    <div className={cx('k-radio-cards', className)}>
      <span
        id={`${baseId}-label`}
        className={cx('k-radio-cards__label', hideLabel && 'k-visually-hidden')}
      >
        {label}
      </span>
      <RadioGroup.Root
        className={cx('k-radio-cards__grid', `k-radio-cards__grid--${columns}`)}
        value={value}
        onValueChange={onChange}
        name={name}
        aria-labelledby={`${baseId}-label`}
        aria-describedby={error !== undefined ? errorId : undefined}
        aria-invalid={error !== undefined || undefined}
      >
        {options.map((option, index) => {
          const titleId = `${baseId}-${index}-title`;
          const descriptionId = `${baseId}-${index}-description`;
          return (
            <RadioGroup.Item
              key={option.value}
              value={option.value}
              disabled={option.disabled}
              className={cx('k-radio-card', error !== undefined && 'k-radio-card--invalid')}
              aria-labelledby={titleId}
              aria-describedby={option.description !== undefined ? descriptionId : undefined}
            >
              {option.icon !== undefined && (
                <span className="k-radio-card__icon" aria-hidden="true">
                  {option.icon}
                </span>
              )}
              <span className="k-radio-card__text">
                <span id={titleId} className="k-radio-card__title">
                  {option.title}
                </span>
                {option.description !== undefined && (
                  <span id={descriptionId} className="k-radio-card__description">
                    {option.description}
                  </span>
                )}
              </span>
              <span className="k-radio-card__dot" aria-hidden="true">
                <RadioGroup.Indicator className="k-radio-card__dot-fill" />
              </span>
            </RadioGroup.Item>
          );
        })}
      </RadioGroup.Root>
      {error !== undefined && (
        <p id={errorId} className="k-field__error">
          {error}
        </p>
      )}
    </div>
  );
}

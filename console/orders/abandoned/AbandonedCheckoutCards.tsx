import type { ReactNode, Ref, UIEvent } from 'react';
import { ageText, contactOf, itemCountText, totalText, type Checkout } from './abandonedCheckouts';
import { RecoveryActions } from './RecoveryActions';

export interface AbandonedCheckoutCardsProps {
  readonly rows: readonly Checkout[];
  readonly nowMs: number;
  readonly sending: ReadonlySet<string>;
  readonly footer: ReactNode;
  readonly onOpen: (checkout: Checkout) => void;
  readonly onSend: (id: string) => void;
  readonly onScroll: (event: UIEvent<HTMLElement>) => void;
  readonly scrollRef: Ref<HTMLDivElement>;
}

/** The narrow layout: a card per checkout with its age, in a box that scrolls. */
export function AbandonedCheckoutCards({
  rows,
  nowMs,
  sending,
  footer,
  onOpen,
  onSend,
  onScroll,
  scrollRef,
}: AbandonedCheckoutCardsProps) {
  return (
    <div ref={scrollRef} className="abandoned-scroll abandoned-cards" onScroll={onScroll}>
      <ul className="abandoned-cards__list" aria-label="Abandoned checkouts">
        {rows.map((checkout) => {
          const { name, email } = contactOf(checkout);
          return (
            <li
              key={checkout._id}
              className="abandoned-card"
              tabIndex={0}
              onClick={() => {
                onOpen(checkout);
              }}
              onKeyDown={(event) => {
                if (event.key === 'Enter') onOpen(checkout);
              }}
            >
              <div className="abandoned-card__line">
                <span className="abandoned-card__name">{name}</span>
                <span className="abandoned-muted">{ageText(checkout, nowMs)}</span>
              </div>
              {email !== '' && <div className="abandoned-muted abandoned-ellipsis">{email}</div>}
              <div className="abandoned-card__line">
                <span className="abandoned-muted">{itemCountText(checkout)}</span>
                <span className="abandoned-amount">{totalText(checkout)}</span>
              </div>
              <RecoveryActions
                checkout={checkout}
                sending={sending.has(checkout._id)}
                onSend={onSend}
              />
            </li>
          );
        })}
      </ul>
      {footer}
    </div>
  );
}

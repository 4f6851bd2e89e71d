import { ArrowDown, ArrowUp } from 'lucide-react';
import type { ReactNode, Ref, UIEvent } from 'react';
import { Checkbox } from '../../ui';
import {
  contactOf,
  createdText,
  itemCountText,
  totalText,
  type Checkout,
  type CheckoutSort,
  type CheckoutSortField,
} from './abandonedCheckouts';
import { RecoveryActions } from './RecoveryActions';

export interface AbandonedCheckoutTableProps {
  readonly rows: readonly Checkout[];
  readonly sort: CheckoutSort;
  readonly selected: ReadonlySet<string>;
  readonly sending: ReadonlySet<string>;
  readonly footer: ReactNode;
  readonly onSort: (field: CheckoutSortField) => void;
  readonly onToggle: (id: string) => void;
  readonly onToggleAll: () => void;
  readonly onOpen: (checkout: Checkout) => void;
  readonly onSend: (id: string) => void;
  readonly onScroll: (event: UIEvent<HTMLElement>) => void;
  readonly scrollRef: Ref<HTMLDivElement>;
}

function SortHeading({
  field,
  label,
  sort,
  onSort,
  className,
}: {
  field: CheckoutSortField;
  label: string;
  sort: CheckoutSort;
  onSort: (field: CheckoutSortField) => void;
  className?: string;
}) {
  const active = sort.field === field;
  const ariaSort = active ? (sort.direction === 'desc' ? 'descending' : 'ascending') : 'none';
  return (
    <th scope="col" aria-sort={ariaSort} className={className}>
      <button
        type="button"
        className="abandoned-table__sort"
        onClick={() => {
          onSort(field);
        }}
      >
        {label}
        {active &&
          (sort.direction === 'desc' ? (
            <ArrowDown aria-hidden="true" />
          ) : (
            <ArrowUp aria-hidden="true" />
          ))}
      </button>
    </th>
  );
}

/**
 * The wide layout: a plain table of the loaded rows (pages of 20, so no virtualising),
 * with headings that sort. Its own box scrolls, so the screen can load on near its end.
 */
export function AbandonedCheckoutTable({
  rows,
  sort,
  selected,
  sending,
  footer,
  onSort,
  onToggle,
  onToggleAll,
  onOpen,
  onSend,
  onScroll,
  scrollRef,
}: AbandonedCheckoutTableProps) {
  const selectedShown = rows.filter((checkout) => selected.has(checkout._id)).length;
  const headingBox =
    rows.length > 0 && selectedShown === rows.length
      ? true
      : selectedShown > 0
        ? 'indeterminate'
        : false;
  return (
    <div ref={scrollRef} className="abandoned-scroll abandoned-table-box" onScroll={onScroll}>
      <table className="abandoned-table" aria-label="Abandoned checkouts">
        <thead>
          <tr>
            <th scope="col" className="abandoned-table__select">
              <Checkbox
                label="Select all checkouts"
                hideLabel
                checked={headingBox}
                onCheckedChange={onToggleAll}
              />
            </th>
            <SortHeading field="customer" label="Customer" sort={sort} onSort={onSort} />
            <th scope="col">Email</th>
            <th scope="col">Items</th>
            <SortHeading
              field="total"
              label="Total"
              sort={sort}
              onSort={onSort}
              className="abandoned-table__end"
            />
            <SortHeading field="created_at" label="Created" sort={sort} onSort={onSort} />
            <th scope="col">Recovery status</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((checkout) => {
            const { name, email } = contactOf(checkout);
            return (
              <tr
                key={checkout._id}
                className="abandoned-table__row"
                tabIndex={0}
                onClick={() => {
                  onOpen(checkout);
                }}
                onKeyDown={(event) => {
                  if (event.key === 'Enter') onOpen(checkout);
                }}
              >
                <td
                  className="abandoned-table__select"
                  onClick={(event) => {
                    event.stopPropagation();
                  }}
                >
                  <Checkbox
                    label={`Select checkout ${checkout.order_number}`}
                    hideLabel
                    checked={selected.has(checkout._id)}
                    onCheckedChange={() => {
                      onToggle(checkout._id);
                    }}
                  />
                </td>
                <td className="abandoned-table__name">{name}</td>
                <td className="abandoned-muted">{email === '' ? '—' : email}</td>
                <td>{itemCountText(checkout)}</td>
                <td className="abandoned-table__end abandoned-amount">{totalText(checkout)}</td>
                <td className="abandoned-muted">{createdText(checkout)}</td>
                <td>
                  <RecoveryActions
                    checkout={checkout}
                    sending={sending.has(checkout._id)}
                    onSend={onSend}
                  />
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      {footer}
    </div>
  );
}

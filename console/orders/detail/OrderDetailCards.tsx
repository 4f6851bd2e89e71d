import {
  Archive,
  ArchiveRestore,
  Ban,
  CheckCircle2,
  Circle,
  CircleDollarSign,
  Clock,
  Flag,
  ImageOff,
  MessageSquare,
  PackageCheck,
  ShoppingBag,
  Truck,
  type LucideIcon,
} from 'lucide-react';
import { Badge, Card, cx } from '../../ui';
import { drawQrSvg } from '../../printing/templates';
import { channelLabel } from '../orderDisplay';
import type { Order, OrderImage, OrderLine } from '../orderRecord';
import {
  addressLines,
  avatarLetter,
  contactEmail,
  contactPhone,
  customerName,
  etimsBadge,
  formatShillings,
  lineTotal,
  longDate,
  paymentBadge,
  paymentMethod,
  paymentRows,
  shortDate,
} from './orderDetailRules';
import { timelineEntries, type TimelineIcon } from './orderTimeline';

function imageUrl(image: OrderImage | undefined): string {
  if (image === undefined) return '';
  return typeof image === 'string' ? image : (image.url ?? '');
}

export function LineRow({ line, faded = false }: { line: OrderLine; faded?: boolean }) {
  const url = imageUrl(line.image);
  const variant = line.variant_title ?? line.variant_name ?? '';
  return (
    <li className={cx('order-line', faded && 'order-line--faded')}>
      {url !== '' ? (
        <img className="order-line__image" src={url} alt="" />
      ) : (
        <span className="order-line__image order-line__image--empty" aria-hidden="true">
          <ImageOff />
        </span>
      )}
      <div className="order-line__text">
        <span className="order-line__title">{line.title ?? 'Item'}</span>
        {variant !== '' && <span className="order-line__meta">{variant}</span>}
        {line.sku !== undefined && line.sku !== '' && (
          <span className="order-line__meta">SKU: {line.sku}</span>
        )}
        <span className="order-line__meta">
          {formatShillings(line.price)} × {line.quantity ?? 1}
        </span>
      </div>
      <span className="order-line__total">{formatShillings(lineTotal(line))}</span>
    </li>
  );
}

export function PaymentSummary({ order }: { order: Order }) {
  const rows = paymentRows(order);
  const badge = paymentBadge(order);
  return (
    <>
      <dl className="order-rows">
        {rows.map((row) => (
          <div
            key={row.label}
            className={cx('order-rows__row', row.label === 'Total' && 'order-rows__row--total')}
          >
            <dt>
              {row.label}
              {row.detail !== undefined && <span className="order-rows__detail">{row.detail}</span>}
            </dt>
            <dd>{row.amount}</dd>
          </div>
        ))}
      </dl>
      <div className="order-payment__footer">
        <Badge tone={badge.tone} dot>
          {badge.label}
        </Badge>
        <span className="order-payment__method">{paymentMethod(order)}</span>
        <span className="order-payment__total">{formatShillings(order.total)}</span>
      </div>
    </>
  );
}

export function EtimsBadge({ order }: { order: Order }) {
  const badge = etimsBadge(order);
  return badge === null ? null : <Badge tone={badge.tone}>{badge.label}</Badge>;
}

/** The KRA verification link as a QR code, drawn here: no outside service sees the link. */
export function EtimsQr({ url }: { url: string }) {
  const svg = drawQrSvg(url, 180);
  if (svg === null) return null;
  return (
    <img
      className="order-etims__qr"
      src={`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`}
      width={180}
      height={180}
      alt="eTIMS verification QR code"
    />
  );
}

/** A card's label and value pairs, one line each. */
function Facts({ rows }: { rows: readonly (readonly [string, string])[] }) {
  return (
    <dl className="order-facts">
      {rows.map(([label, value]) => (
        <div key={label} className="order-facts__row">
          <dt>{label}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  );
}

export function FulfilmentCard({ order }: { order: Order }) {
  const rows: [string, string | undefined][] = [
    ['Status', order.delivery_status ?? order.fulfillment_status],
    ['Carrier', order.carrier],
    ['Tracking #', order.tracking_number],
    ['Delivery method', order.delivery_method],
  ];
  const shown = rows.filter(
    (row): row is [string, string] => row[1] !== undefined && row[1] !== '',
  );
  return (
    <Card title="Fulfillment">
      <Facts rows={shown} />
    </Card>
  );
}

const ICONS: Record<TimelineIcon, LucideIcon> = {
  created: ShoppingBag,
  paid: CircleDollarSign,
  fulfilled: PackageCheck,
  cancelled: Ban,
  note: MessageSquare,
  archived: Archive,
  unarchived: ArchiveRestore,
  shipped: Truck,
  delivered: CheckCircle2,
  confirmed: CheckCircle2,
  processing: Clock,
  dot: Circle,
};

export function TimelineCard({ order }: { order: Order }) {
  const entries = timelineEntries(order);
  return (
    <Card title="Timeline">
      {entries.length === 0 ? (
        <p className="order-muted">No activity yet</p>
      ) : (
        <ol className="order-timeline">
          {entries.map((entry, index) => {
            const Icon = ICONS[entry.icon];
            return (
              <li key={`${index}-${entry.text}`} className="order-timeline__entry">
                <span
                  className={cx('order-timeline__icon', `order-timeline__icon--${entry.icon}`)}
                  aria-hidden="true"
                >
                  <Icon />
                </span>
                <div className="order-timeline__text">
                  <span>{entry.text}</span>
                  <span className="order-muted">
                    {[entry.actor, shortDate(entry.at)].filter((part) => part !== '').join(' · ')}
                  </span>
                </div>
              </li>
            );
          })}
        </ol>
      )}
    </Card>
  );
}

export function CustomerCard({ order, onOpen }: { order: Order; onOpen: (id: string) => void }) {
  const name = customerName(order);
  const email = contactEmail(order);
  const phone = contactPhone(order);
  const customerId = order.customer?._id ?? '';
  const count = order.customer?.orders_count;
  const who = (
    <>
      <span className="order-avatar" aria-hidden="true">
        {avatarLetter(order)}
      </span>
      <span className="order-customer__text">
        <span className="order-customer__name">{name}</span>
        {count !== undefined && (
          <span className="order-muted">{count === 1 ? '1 order' : `${count} orders`}</span>
        )}
      </span>
    </>
  );
  return (
    <Card title="Customer">
      {customerId !== '' ? (
        <button
          type="button"
          className="order-customer order-customer--link"
          onClick={() => {
            onOpen(customerId);
          }}
        >
          {who}
        </button>
      ) : (
        <div className="order-customer">{who}</div>
      )}
      <h3 className="order-subheading">Contact</h3>
      {email === '' && phone === '' ? (
        <p className="order-muted">No contact info on file</p>
      ) : (
        <ul className="order-plain-list">
          {email !== '' && <li>{email}</li>}
          {phone !== '' && <li>{phone}</li>}
        </ul>
      )}
      {order.customer?.company !== undefined && order.customer.company !== '' && (
        <p>{order.customer.company}</p>
      )}
    </Card>
  );
}

export function AddressLines({ lines }: { lines: readonly string[] }) {
  return (
    <address className="order-address">
      {lines.map((line) => (
        <span key={line}>{line}</span>
      ))}
    </address>
  );
}

export function BillingCard({ order, same }: { order: Order; same: boolean }) {
  return (
    <Card title="Billing address">
      {same ? (
        <p className="order-muted">Same as shipping address</p>
      ) : (
        <AddressLines lines={addressLines(order.billing_address)} />
      )}
    </Card>
  );
}

export function DetailsCard({ order }: { order: Order }) {
  const rows: [string, string][] = [
    ['Order', order.order_number],
    ['Channel', channelLabel(order)],
    ...(order.location_name !== undefined && order.location_name !== ''
      ? [['Location', order.location_name] as [string, string]]
      : []),
    ['Status', order.status ?? '—'],
    ['Placed', longDate(order.created_at)],
    ['Updated', longDate(order.updated_at)],
  ];
  return (
    <Card title="Order details">
      <Facts rows={rows} />
    </Card>
  );
}

export function FlagCard() {
  return (
    <Card className="order-flag">
      <p className="order-flag__title">
        <Flag aria-hidden="true" /> Order flagged
      </p>
      <p className="order-muted">This order has been marked for review.</p>
    </Card>
  );
}

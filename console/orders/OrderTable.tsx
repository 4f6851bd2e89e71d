import { useMemo, type ReactNode } from 'react';
import { Checkbox, DataTable, type DataTableColumn } from '../ui';
import { formatPrice } from '../core/money';
import { EtimsBadge, FulfillmentBadge, PaymentBadge } from './OrderBadges';
import { OrderDate, OrderNumber } from './OrderNumber';
import { columnInfo, type ColumnChoice, type OrderColumnKey } from './orderColumns';
import {
  NO_VALUE,
  channelWithLocation,
  customerName,
  deliveryMethodText,
  deliveryStatusText,
  firstImage,
  itemsSummary,
  tagsSummary,
} from './orderDisplay';
import type { Order } from './orderRecord';

interface Layout {
  readonly width?: number;
  readonly minWidth?: number;
  readonly grow?: number;
  readonly align?: 'start' | 'center' | 'end';
}

const LAYOUT: Readonly<Record<OrderColumnKey, Layout>> = {
  order: { width: 150 },
  date: { width: 180 },
  customer: { minWidth: 150, grow: 1.2 },
  channel: { minWidth: 170, grow: 1.2 },
  total: { width: 120, align: 'end' },
  payment_status: { width: 160 },
  fulfillment_status: { width: 160 },
  items: { minWidth: 200, grow: 1.6 },
  delivery_status: { width: 140 },
  delivery_method: { width: 150 },
  tags: { width: 120 },
  destination: { width: 120 },
  return_status: { width: 130 },
  po_number: { width: 110 },
  label_status: { width: 120 },
  etims_status: { width: 140 },
};

function ItemsCell({ order }: { order: Order }) {
  const image = firstImage(order);
  return (
    <span className="orders-items">
      {image !== null && <img className="orders-thumb" src={image} alt="" loading="lazy" />}
      <span className="orders-ellipsis">{itemsSummary(order)}</span>
    </span>
  );
}

function cellOf(key: OrderColumnKey): (order: Order) => ReactNode {
  switch (key) {
    case 'order':
      return (order) => <OrderNumber order={order} />;
    case 'date':
      return (order) => <OrderDate order={order} />;
    case 'customer':
      return (order) => <span className="orders-ellipsis">{customerName(order)}</span>;
    case 'channel':
      return (order) => <span className="orders-ellipsis">{channelWithLocation(order)}</span>;
    case 'total':
      return (order) => (
        <span className="orders-amount">{formatPrice(order.total, order.currency ?? 'KES')}</span>
      );
    case 'payment_status':
      return (order) => <PaymentBadge order={order} />;
    case 'fulfillment_status':
      return (order) => <FulfillmentBadge order={order} />;
    case 'items':
      return (order) => <ItemsCell order={order} />;
    case 'delivery_status':
      return deliveryStatusText;
    case 'delivery_method':
      return deliveryMethodText;
    case 'tags':
      return tagsSummary;
    case 'etims_status':
      return (order) => <EtimsBadge order={order} />;
    case 'destination':
    case 'return_status':
    case 'po_number':
    case 'label_status':
      return () => NO_VALUE;
  }
}

export interface OrderTableProps {
  readonly orders: readonly Order[];
  readonly columns: readonly ColumnChoice[];
  readonly selected: ReadonlySet<string>;
  readonly loading: boolean;
  readonly empty: ReactNode;
  readonly onToggle: (id: string) => void;
  readonly onOpen: (order: Order) => void;
}

/** The wide layout's virtualised table: only the rows in view are in the page. */
export function OrderTable({
  orders,
  columns,
  selected,
  loading,
  empty,
  onToggle,
  onOpen,
}: OrderTableProps) {
  const tableColumns = useMemo<DataTableColumn<Order>[]>(() => {
    const select: DataTableColumn<Order> = {
      id: 'select',
      header: 'Select',
      hideHeader: true,
      width: 56,
      cell: (order) => (
        // The box must not open the order the way a click elsewhere on the row does.
        <span
          className="orders-select"
          onClick={(event) => {
            event.stopPropagation();
          }}
        >
          <Checkbox
            label={`Select order ${order.order_number}`}
            hideLabel
            checked={selected.has(order._id)}
            onCheckedChange={() => {
              onToggle(order._id);
            }}
          />
        </span>
      ),
    };
    const shown = columns
      .filter((choice) => choice.shown)
      .map((choice): DataTableColumn<Order> => ({
        id: choice.key,
        header: columnInfo(choice.key).heading,
        cell: cellOf(choice.key),
        ...LAYOUT[choice.key],
      }));
    return [select, ...shown];
  }, [columns, selected, onToggle]);

  return (
    <DataTable
      label="Orders"
      className="orders-table"
      columns={tableColumns}
      rows={orders}
      getRowId={(order) => order._id}
      onRowActivate={onOpen}
      loading={loading}
      empty={empty}
    />
  );
}

import { Package, SearchX } from 'lucide-react';
import { useMemo, useState } from 'react';
import {
  Badge,
  Button,
  DataTable,
  EmptyState,
  List,
  formatMoney,
  type DataTableColumn,
  type Tone,
} from '../../../ui';
import { makeOrders, makeProducts, type DemoOrder, type DemoProduct } from '../demoData';
import { GallerySection, Specimen, ValueReadout } from '../GallerySection';

const STATUS_TONES: Record<DemoOrder['status'], Tone> = {
  Paid: 'success',
  Pending: 'warning',
  Refunded: 'neutral',
  Failed: 'danger',
};

const ORDER_COLUMNS: DataTableColumn<DemoOrder>[] = [
  {
    id: 'number',
    header: 'Order',
    width: 104,
    cell: (order) => <span className="gallery-cell-strong">#{order.number}</span>,
  },
  { id: 'customer', header: 'Customer', minWidth: 160, grow: 2, cell: (order) => order.customer },
  {
    id: 'placed',
    header: 'Placed',
    width: 160,
    cell: (order) => <span className="gallery-cell-muted">{order.placedAt}</span>,
  },
  { id: 'channel', header: 'Channel', width: 112, cell: (order) => order.channel },
  {
    id: 'status',
    header: 'Status',
    width: 128,
    cell: (order) => (
      <Badge tone={STATUS_TONES[order.status]} dot>
        {order.status}
      </Badge>
    ),
  },
  {
    id: 'total',
    header: 'Total',
    width: 140,
    align: 'end',
    cell: (order) => formatMoney(order.totalCents),
  },
];

const SHORT_COLUMNS = ORDER_COLUMNS.filter(
  (column) => column.id !== 'placed' && column.id !== 'channel',
);

export function DataSection() {
  const orders = useMemo(() => makeOrders(10_000), []);
  const products = useMemo(() => makeProducts(2_000), []);
  const [opened, setOpened] = useState<DemoOrder | null>(null);
  const [chosenProduct, setChosenProduct] = useState<string | undefined>(undefined);

  return (
    <GallerySection
      id="data"
      title="Tables and lists"
      description="Only the rows in view are in the page, so ten thousand orders scroll as smoothly as ten. Tab into a table, then use the arrow keys, Page Up/Down, Home and End; Enter opens a row."
    >
      <Specimen label="Data table: 10,000 orders" layout="stack">
        <DataTable
          label="Orders"
          className="gallery-table"
          columns={ORDER_COLUMNS}
          rows={orders}
          getRowId={(order) => order.id}
          onRowActivate={setOpened}
          selectedRowId={opened?.id}
        />
        <ValueReadout
          label="Opened"
          value={opened === null ? 'none' : `#${opened.number}`}
          testId="opened-order"
        />
      </Specimen>
      <Specimen label="Empty and loading" layout="stack">
        <DataTable
          label="Refunds"
          columns={SHORT_COLUMNS}
          rows={[]}
          getRowId={(order) => order.id}
          empty={
            <EmptyState
              size="compact"
              icon={<SearchX />}
              title="No refunds match"
              text="Try another date range or clear the filters."
              action={<Button size="sm">Clear filters</Button>}
            />
          }
        />
        <DataTable
          label="Loading orders"
          columns={SHORT_COLUMNS}
          rows={[]}
          getRowId={(order) => order.id}
          loading
        />
      </Specimen>
      <Specimen label="List: 2,000 products" layout="stack">
        <List<DemoProduct>
          label="Products"
          className="gallery-list"
          items={products}
          getKey={(product) => product.id}
          itemHeight={64}
          selectedKey={chosenProduct}
          onItemActivate={(product) => {
            setChosenProduct(product.id);
          }}
          renderItem={(product) => (
            <div className="gallery-product">
              <span className="gallery-product__thumb" aria-hidden="true">
                <Package />
              </span>
              <span className="gallery-product__text">
                <span className="gallery-product__name">{product.name}</span>
                <span className="gallery-product__meta">
                  {product.sku} ·{' '}
                  {product.stock === 0 ? 'Out of stock' : `${product.stock} in stock`}
                </span>
              </span>
              <span className="gallery-product__price">{formatMoney(product.priceCents)}</span>
            </div>
          )}
        />
      </Specimen>
    </GallerySection>
  );
}

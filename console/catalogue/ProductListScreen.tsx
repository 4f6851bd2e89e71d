import {
  ArrowDown,
  ArrowUp,
  Columns3,
  Download,
  Eye,
  EyeOff,
  GripVertical,
  ImageOff,
  PackageSearch,
  Plus,
  Upload,
  WifiOff,
} from 'lucide-react';
import { useEffect, useMemo, useState, type DragEvent, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import {
  Badge,
  Button,
  Checkbox,
  Chip,
  DataTable,
  Dialog,
  EmptyState,
  IconButton,
  List,
  Menu,
  MenuItem,
  PageHeader,
  ScreenPage,
  SearchField,
  Spinner,
  cx,
  type DataTableColumn,
  type Tone,
} from '../ui';
import { useLayoutClass } from '../core/frame/useLayoutClass';
import { usesWideFrame } from '../core/frame/layoutClass';
import { CSV_MIME_TYPE, datedCsvName, productsCsv, rowsToExport } from './productCsv';
import {
  loadMoreProducts,
  openProductList,
  retryProducts,
  setProductFilter,
  useProductListStore,
} from './productListStore';
import {
  DEFAULT_PRODUCT_SORT,
  PRODUCT_COLUMNS,
  PRODUCT_STATUS_FILTERS,
  defaultColumnChoice,
  formatListPrice,
  inventoryText,
  moveColumn,
  nextSortField,
  orDash,
  productMetrics,
  searchProducts,
  sortByHeading,
  sortFieldName,
  sortProducts,
  toggleColumn,
  type ColumnChoice,
  type ProductColumnKey,
  type ProductSort,
} from './productListView';
import { statusLabel, type Product } from './productRecord';
import { saveFile } from '../core/platform/saveFile';
import { ProductImportDialog } from './import/ProductImportDialog';
import './ProductListScreen.css';

const STATUS_TONES: Readonly<Record<string, Tone>> = {
  active: 'success',
  draft: 'neutral',
  archived: 'warning',
};

export const productPath = (id: string) => `/product/${encodeURIComponent(id)}`;

function Picture({ url, size = 'md' }: { url: string | null; size?: 'md' | 'lg' }) {
  return url === null ? (
    <span className={cx('product-picture', `product-picture--${size}`)} aria-hidden="true">
      <ImageOff />
    </span>
  ) : (
    <img className={cx('product-picture', `product-picture--${size}`)} src={url} alt="" />
  );
}

function StatusBadge({ status }: { status: string }) {
  return (
    <Badge tone={STATUS_TONES[status] ?? 'neutral'} dot>
      {statusLabel(status)}
    </Badge>
  );
}

function Inventory({ stock }: { stock: number }) {
  return (
    <span className={cx('product-inventory', stock === 0 && 'product-inventory--empty')}>
      {inventoryText(stock)}
    </span>
  );
}

function Metric({ label, value }: { label: string; value: number | null }) {
  return (
    <div className="k-screen-figure product-metric">
      <dt className="k-screen-figure__label">{label}</dt>
      <dd className="k-screen-figure__value">{value ?? '—'}</dd>
    </div>
  );
}

/** Keeps a click or key press on a control inside a row from opening the row. */
function RowControl({ children }: { children: ReactNode }) {
  return (
    <span
      className="product-row-control"
      onClick={(event) => {
        event.stopPropagation();
      }}
      onKeyDown={(event) => {
        event.stopPropagation();
      }}
    >
      {children}
    </span>
  );
}

function headingText(heading: string, field: string | null, sort: ProductSort): string {
  if (field === null || field !== sort.field) return heading;
  return `${heading} ${sort.direction === 'desc' ? '↓' : '↑'}`;
}

interface ColumnPanelProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  sort: ProductSort;
  onSortChange: (sort: ProductSort) => void;
  columns: readonly ColumnChoice[];
  onColumnsChange: (columns: ColumnChoice[]) => void;
}

/** Sort field and direction, and the columns: drag an entry onto another to move it. */
function ColumnPanel({
  open,
  onOpenChange,
  sort,
  onSortChange,
  columns,
  onColumnsChange,
}: ColumnPanelProps) {
  const [dragged, setDragged] = useState<ProductColumnKey | null>(null);
  const headingOf = (key: ProductColumnKey) =>
    PRODUCT_COLUMNS.find((column) => column.key === key)?.heading ?? key;
  const drop = (event: DragEvent, target: ProductColumnKey) => {
    event.preventDefault();
    if (dragged !== null) onColumnsChange(moveColumn(columns, dragged, target));
    setDragged(null);
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title="Table options" size="sm">
      <section className="product-panel__section" aria-label="Sort by">
        <h3 className="product-panel__heading">Sort by</h3>
        <div className="product-panel__sort">
          <Button
            onClick={() => {
              onSortChange({ ...sort, field: nextSortField(sort.field) });
            }}
          >
            {sortFieldName(sort.field)}
          </Button>
          <IconButton
            aria-label={sort.direction === 'desc' ? 'Descending' : 'Ascending'}
            icon={sort.direction === 'desc' ? <ArrowDown /> : <ArrowUp />}
            variant="secondary"
            onClick={() => {
              onSortChange({ ...sort, direction: sort.direction === 'desc' ? 'asc' : 'desc' });
            }}
          />
        </div>
      </section>
      <section className="product-panel__section" aria-label="Columns">
        <h3 className="product-panel__heading">Columns</h3>
        <ul className="product-panel__columns">
          {columns.map((column) => (
            <li
              key={column.key}
              className={cx(
                'product-panel__column',
                dragged === column.key && 'product-panel__column--dragged',
              )}
              draggable
              onDragStart={() => {
                setDragged(column.key);
              }}
              onDragOver={(event) => {
                event.preventDefault();
              }}
              onDrop={(event) => {
                drop(event, column.key);
              }}
              onDragEnd={() => {
                setDragged(null);
              }}
            >
              <GripVertical className="product-panel__grip" aria-hidden="true" />
              <span className="product-panel__name">{headingOf(column.key)}</span>
              <IconButton
                size="sm"
                aria-label={`${column.shown ? 'Hide' : 'Show'} ${headingOf(column.key)}`}
                icon={column.shown ? <Eye /> : <EyeOff />}
                onClick={() => {
                  onColumnsChange(toggleColumn(columns, column.key));
                }}
              />
            </li>
          ))}
        </ul>
      </section>
    </Dialog>
  );
}

/** The Products tab: the seller's products, paged from the backend or from the cache. */
export function ProductListScreen() {
  const navigate = useNavigate();
  const wide = usesWideFrame(useLayoutClass());
  const rows = useProductListStore((state) => state.rows);
  const total = useProductListStore((state) => state.total);
  const filter = useProductListStore((state) => state.filter);
  const loading = useProductListStore((state) => state.loading);
  const loadingMore = useProductListStore((state) => state.loadingMore);
  const loadError = useProductListStore((state) => state.loadError);
  const fromCache = useProductListStore((state) => state.fromCache);
  const categoryNames = useProductListStore((state) => state.categoryNames);

  const [search, setSearch] = useState('');
  const [sort, setSort] = useState<ProductSort>(DEFAULT_PRODUCT_SORT);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [columns, setColumns] = useState<ColumnChoice[]>(defaultColumnChoice);
  const [panelOpen, setPanelOpen] = useState(false);
  const [importOpen, setImportOpen] = useState(false);

  useEffect(() => {
    openProductList();
  }, []);

  const shown = useMemo(
    () => sortProducts(searchProducts(rows, search, categoryNames), sort),
    [rows, search, categoryNames, sort],
  );
  const statusCounts = useProductListStore((state) => state.statusCounts);
  const metrics = useMemo(
    () => productMetrics(rows, statusCounts, total),
    [rows, statusCounts, total],
  );

  const open = (product: Product) => void navigate(productPath(product._id));
  const addProduct = () => void navigate('/product/add');

  const exportCsv = () => {
    const chosen = rowsToExport(shown, selected);
    if (chosen.length === 0) return;
    saveFile(
      productsCsv(chosen, categoryNames),
      datedCsvName('products', new Date()),
      CSV_MIME_TYPE,
    );
  };

  const allShownSelected = shown.length > 0 && shown.every((product) => selected.has(product._id));
  const someShownSelected = shown.some((product) => selected.has(product._id));
  const toggleAll = () => {
    setSelected(allShownSelected ? new Set() : new Set(shown.map((product) => product._id)));
  };
  const toggleOne = (id: string) => {
    setSelected((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  };

  const tableColumns = useMemo((): DataTableColumn<Product>[] => {
    const cells: Record<ProductColumnKey, Omit<DataTableColumn<Product>, 'id' | 'header'>> = {
      product: {
        minWidth: 240,
        grow: 3,
        cell: (product) => (
          <span className="product-cell">
            <Picture url={product.pictureUrl} />
            <span className="product-cell__title">{product.title}</span>
          </span>
        ),
      },
      status: { width: 120, cell: (product) => <StatusBadge status={product.status} /> },
      inventory: { width: 140, cell: (product) => <Inventory stock={product.stock} /> },
      sku: { width: 130, cell: (product) => orDash(product.sku) },
      price: {
        width: 130,
        align: 'end',
        cell: (product) => formatListPrice(product.price, product.currency),
      },
      category: {
        minWidth: 160,
        cell: (product) => orDash(categoryNames.get(product.categoryId)),
      },
      vendor: { minWidth: 120, cell: (product) => orDash(product.brandName) },
    };
    const selection: DataTableColumn<Product> = {
      id: 'select',
      header: 'Select',
      hideHeader: true,
      width: 56,
      cell: (product) => (
        <RowControl>
          <Checkbox
            label={`Select ${product.title}`}
            hideLabel
            checked={selected.has(product._id)}
            onCheckedChange={() => {
              toggleOne(product._id);
            }}
          />
        </RowControl>
      ),
    };
    return [
      selection,
      ...columns
        .filter((choice) => choice.shown)
        .map((choice) => {
          const column = PRODUCT_COLUMNS.find((entry) => entry.key === choice.key);
          return {
            id: choice.key,
            header: headingText(column?.heading ?? choice.key, column?.sortField ?? null, sort),
            ...cells[choice.key],
          };
        }),
    ];
  }, [columns, categoryNames, selected, sort]);

  const emptyState =
    search !== '' ? (
      <EmptyState
        size="compact"
        icon={<PackageSearch />}
        title="No products found"
        text={`No products matching "${search}"`}
      />
    ) : (
      <EmptyState
        size="compact"
        icon={<PackageSearch />}
        title="No products yet"
        text="Start by adding a product to your store."
        action={
          <Button variant="primary" icon={<Plus />} onClick={addProduct}>
            Add product
          </Button>
        }
      />
    );

  const sortableHeadings = PRODUCT_COLUMNS.filter(
    (column) =>
      column.sortField !== null &&
      columns.some((choice) => choice.key === column.key && choice.shown),
  );

  return (
    <ScreenPage compactHeader>
      <PageHeader
        title="Products"
        actions={
          <>
            <Menu
              trigger={
                <Button icon={<Download />} disabled={shown.length === 0}>
                  Export
                </Button>
              }
            >
              <MenuItem onSelect={exportCsv}>Export as CSV</MenuItem>
            </Menu>
            <Button
              icon={<Upload />}
              onClick={() => {
                setImportOpen(true);
              }}
            >
              Import
            </Button>
            <Button variant="primary" icon={<Plus />} onClick={addProduct}>
              Add product
            </Button>
          </>
        }
      />

      <dl className="k-screen-figures product-metrics" aria-label="Product figures">
        <Metric label="Total products" value={metrics.total} />
        <Metric label="Active" value={metrics.active} />
        <Metric label="Draft" value={metrics.draft} />
        <Metric label="Archived" value={metrics.archived} />
        <Metric
          label={
            metrics.outOfStockLoadedOnly ? `Out of stock (first ${rows.length})` : 'Out of stock'
          }
          value={metrics.outOfStock}
        />
      </dl>

      <div className="k-screen-toolbar product-toolbar">
        <div className="product-toolbar__filters" role="group" aria-label="Status">
          {PRODUCT_STATUS_FILTERS.map((entry) => (
            <Chip
              key={entry.key}
              selected={filter === entry.key}
              onSelectedChange={() => {
                setSelected(new Set());
                setProductFilter(entry.key);
              }}
            >
              {entry.label}
            </Chip>
          ))}
        </div>
        <SearchField
          className="k-screen-toolbar__search product-toolbar__search"
          label="Search products"
          hideLabel
          placeholder="Search products"
          value={search}
          onChange={setSearch}
        />
        {wide && (
          <IconButton
            aria-label="Table options"
            icon={<Columns3 />}
            variant="secondary"
            onClick={() => {
              setPanelOpen(true);
            }}
          />
        )}
      </div>

      {fromCache && (
        <p className="k-screen-note">
          <WifiOff aria-hidden="true" /> Showing products saved on this device.
        </p>
      )}

      {wide && !loading && !loadError && (
        <div className="product-sortbar" role="group" aria-label="Sort">
          <Checkbox
            label={allShownSelected ? 'Clear selection' : 'Select all shown'}
            checked={allShownSelected ? true : someShownSelected ? 'indeterminate' : false}
            onCheckedChange={toggleAll}
            disabled={shown.length === 0}
          />
          {selected.size > 0 && (
            <span className="product-sortbar__count">{selected.size} selected</span>
          )}
          <span className="product-sortbar__spacer" />
          {sortableHeadings.map((column) => (
            <Button
              key={column.key}
              size="sm"
              variant={sort.field === column.sortField ? 'secondary' : 'ghost'}
              aria-pressed={sort.field === column.sortField}
              onClick={() => {
                if (column.sortField !== null) setSort(sortByHeading(sort, column.sortField));
              }}
            >
              {headingText(column.heading, column.sortField, sort)}
            </Button>
          ))}
        </div>
      )}

      {loading ? (
        <div className="product-loading">
          <Spinner size="lg" label="Loading products" />
        </div>
      ) : loadError ? (
        <EmptyState
          icon={<WifiOff />}
          title="Unable to load products"
          text="Check your connection and try again."
          action={
            <Button
              variant="primary"
              onClick={() => {
                void retryProducts();
              }}
            >
              Try again
            </Button>
          }
        />
      ) : wide ? (
        <DataTable
          className="product-table"
          label="Products"
          columns={tableColumns}
          rows={shown}
          getRowId={(product) => product._id}
          onRowActivate={open}
          density="regular"
          empty={emptyState}
        />
      ) : (
        <List
          className="product-cards"
          label="Products"
          items={shown}
          getKey={(product) => product._id}
          itemHeight={96}
          onItemActivate={open}
          empty={emptyState}
          renderItem={(product) => (
            <span className="product-card">
              <Picture url={product.pictureUrl} size="lg" />
              <span className="product-card__body">
                <span className="product-card__title">{product.title}</span>
                <span className="product-card__price">
                  {formatListPrice(product.price, product.currency)}
                </span>
                <span className="product-card__meta">
                  <StatusBadge status={product.status} />
                  <Inventory stock={product.stock} />
                </span>
              </span>
            </span>
          )}
        />
      )}

      {!loading && !loadError && !fromCache && rows.length < total && (
        <div className="product-more">
          <Button loading={loadingMore} onClick={loadMoreProducts}>
            Load more ({rows.length} of {total})
          </Button>
        </div>
      )}

      <ProductImportDialog open={importOpen} onOpenChange={setImportOpen} />

      {wide && (
        <ColumnPanel
          open={panelOpen}
          onOpenChange={setPanelOpen}
          sort={sort}
          onSortChange={setSort}
          columns={columns}
          onColumnsChange={setColumns}
        />
      )}
    </ScreenPage>
  );
}

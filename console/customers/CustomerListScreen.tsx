import { Download, ListFilter, Plus, Tag, Trash2, Upload, Users, WifiOff, X } from 'lucide-react';
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import {
  Badge,
  Button,
  Checkbox,
  Chip,
  ConfirmDialog,
  DataTable,
  Dialog,
  EmptyState,
  IconButton,
  List,
  PageHeader,
  ScreenPage,
  SearchField,
  Select,
  Skeleton,
  TextField,
  type DataTableColumn,
} from '../ui';
import { customerAPI } from '../core/api';
import { usesWideFrame } from '../core/frame/layoutClass';
import { useLayoutClass } from '../core/frame/useLayoutClass';
import { datedCsvName } from '../catalogue/productCsv';
import { saveFile } from '../core/platform/saveFile';
import {
  chooseSegment,
  loadCustomers,
  openCustomerList,
  setCustomerSearch,
  setCustomerSort,
  useCustomerListStore,
} from './customerListStore';
import {
  BUILT_IN_SEGMENTS,
  NO_CLIENT_FILTERS,
  ORDER_HISTORY_FILTERS,
  SUBSCRIPTION_FILTERS,
  activeFilterCount,
  exportPlan,
  nextCustomerSort,
  shownCustomers,
  type ClientFilters,
  type CustomerSort,
  type CustomerSortField,
  type OrderHistoryFilter,
  type SubscriptionFilter,
} from './customerListView';
import {
  customerLocation,
  displayName,
  field,
  formatSpentCents,
  initials,
  isSubscribed,
  totalOrders,
  type Customer,
} from './customerRecord';
import './CustomerListScreen.css';

const SEARCH_DEBOUNCE_MS = 300;
const PLACEHOLDER_ROWS = 5;

export const customerPath = (id: string) => `/customers/${encodeURIComponent(id)}`;

const SORTABLE: readonly { field: CustomerSortField; heading: string }[] = [
  { field: 'name', heading: 'Customer' },
  { field: 'total_orders', heading: 'Orders' },
  { field: 'total_spent', heading: 'Amount spent' },
];

function headingText(heading: string, sortField: CustomerSortField, sort: CustomerSort): string {
  if (sort.field !== sortField) return heading;
  return `${heading} ${sort.direction === 'desc' ? '↓' : '↑'}`;
}

export function Avatar({ name }: { name: string }) {
  return (
    <span className="customer-avatar" aria-hidden="true">
      {initials(name)}
    </span>
  );
}

function RowControl({ children }: { children: ReactNode }) {
  return (
    <span
      className="customer-row-control"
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

function SubscriptionBadge({ customer }: { customer: Customer }) {
  return isSubscribed(customer) ? (
    <Badge tone="success">Subscribed</Badge>
  ) : (
    <Badge tone="neutral">Not subscribed</Badge>
  );
}

function FilterDialog({
  open,
  onOpenChange,
  filters,
  onChange,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  filters: ClientFilters;
  onChange: (filters: ClientFilters) => void;
}) {
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title="Filter customers"
      size="sm"
      footer={
        <>
          <Button
            onClick={() => {
              onChange(NO_CLIENT_FILTERS);
            }}
          >
            Reset
          </Button>
          <Button
            variant="primary"
            onClick={() => {
              onOpenChange(false);
            }}
          >
            Done
          </Button>
        </>
      }
    >
      <div className="customer-filter-fields">
        <Select
          label="Email subscription"
          options={SUBSCRIPTION_FILTERS}
          value={filters.subscription}
          onChange={(value) => {
            onChange({ ...filters, subscription: value as SubscriptionFilter });
          }}
        />
        <Select
          label="Order history"
          options={ORDER_HISTORY_FILTERS}
          value={filters.orders}
          onChange={(value) => {
            onChange({ ...filters, orders: value as OrderHistoryFilter });
          }}
        />
      </div>
    </Dialog>
  );
}

/** The Customers tab. */
export function CustomerListScreen() {
  const navigate = useNavigate();
  const wide = usesWideFrame(useLayoutClass());
  const rows = useCustomerListStore((state) => state.rows);
  const loading = useCustomerListStore((state) => state.loading);
  const segment = useCustomerListStore((state) => state.segment);
  const sort = useCustomerListStore((state) => state.sort);
  const segments = useCustomerListStore((state) => state.segments);
  const fromCache = useCustomerListStore((state) => state.fromCache);

  const [searchText, setSearchText] = useState('');
  const [filters, setFilters] = useState<ClientFilters>(NO_CLIENT_FILTERS);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [filterOpen, setFilterOpen] = useState(false);
  const [tagOpen, setTagOpen] = useState(false);
  const [tagText, setTagText] = useState('');
  const [deleteOpen, setDeleteOpen] = useState(false);
  const [exportMessage, setExportMessage] = useState<string | null>(null);

  useEffect(() => {
    openCustomerList();
  }, []);

  // The search reloads from the backend once typing pauses.
  useEffect(() => {
    if (searchText === useCustomerListStore.getState().search) return;
    const timer = setTimeout(() => {
      setCustomerSearch(searchText);
    }, SEARCH_DEBOUNCE_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [searchText]);

  const shown = useMemo(
    () => shownCustomers(rows, filters, searchText, sort),
    [rows, filters, searchText, sort],
  );
  const filterCount = activeFilterCount(filters);
  const open = (customer: Customer) => void navigate(customerPath(customer._id));

  const toggleOne = (id: string) => {
    setSelected((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  };
  const allShownSelected = shown.length > 0 && shown.every((row) => selected.has(row._id));
  const someShownSelected = shown.some((row) => selected.has(row._id));

  const changeFilters = (next: ClientFilters) => {
    setFilters(next);
    setSelected(new Set());
  };

  const bulk = async (action: string, payload?: Record<string, unknown>) => {
    try {
      await customerAPI.bulk({ ids: [...selected], action, ...(payload ? { payload } : {}) });
      setSelected(new Set());
      await loadCustomers();
    } catch {
      // The list stays as it is; the seller can try again.
    }
  };

  const exportCsv = async () => {
    const plan = exportPlan({ segment, search: searchText, selected, filters, shown });
    if (plan.kind === 'nothing-shown') {
      setExportMessage(plan.message);
      return;
    }
    try {
      const response = await customerAPI.exportCsv(plan.params);
      const content =
        response.data instanceof Blob ? response.data : new Blob([String(response.data)]);
      saveFile(content, datedCsvName('customers', new Date()), 'text/csv;charset=utf-8;');
    } catch {
      setExportMessage('Export failed. Please try again.');
    }
  };

  const columns = useMemo((): DataTableColumn<Customer>[] => {
    const select: DataTableColumn<Customer> = {
      id: 'select',
      header: 'Select',
      hideHeader: true,
      width: 56,
      cell: (customer) => (
        <RowControl>
          <Checkbox
            label={`Select ${displayName(customer)}`}
            hideLabel
            checked={selected.has(customer._id)}
            onCheckedChange={() => {
              toggleOne(customer._id);
            }}
          />
        </RowControl>
      ),
    };
    return [
      select,
      {
        id: 'customer',
        header: headingText('Customer', 'name', sort),
        minWidth: 240,
        grow: 3,
        cell: (customer) => (
          <span className="customer-cell">
            <Avatar name={displayName(customer)} />
            <span className="customer-cell__text">
              <span className="customer-cell__name">{displayName(customer)}</span>
              <span className="customer-cell__email">{field(customer, 'email')}</span>
            </span>
          </span>
        ),
      },
      {
        id: 'subscription',
        header: 'Subscription',
        width: 170,
        cell: (customer) => <SubscriptionBadge customer={customer} />,
      },
      { id: 'location', header: 'Location', minWidth: 140, cell: customerLocation },
      {
        id: 'orders',
        header: headingText('Orders', 'total_orders', sort),
        width: 100,
        align: 'end',
        cell: (customer) => totalOrders(customer),
      },
      {
        id: 'spent',
        header: headingText('Amount spent', 'total_spent', sort),
        width: 150,
        align: 'end',
        cell: (customer) => formatSpentCents(customer.total_spent),
      },
    ];
  }, [selected, sort]);

  const searching = searchText.trim() !== '' || filterCount > 0;
  const emptyState = searching ? (
    <EmptyState
      size="compact"
      icon={<Users />}
      title="No matches"
      text="Try a different search term or clear filters."
    />
  ) : (
    <EmptyState
      size="compact"
      icon={<Users />}
      title="No customers yet"
      text="Customers appear here when shoppers place orders, or you can add them manually."
      action={
        <Button
          variant="primary"
          icon={<Plus />}
          onClick={() => {
            void navigate('/customers/new');
          }}
        >
          Add customer
        </Button>
      }
    />
  );

  return (
    <ScreenPage compactHeader>
      <PageHeader
        title="Customers"
        actions={
          <>
            <Button icon={<Download />} onClick={() => void exportCsv()}>
              Export
            </Button>
            <Button
              icon={<Upload />}
              onClick={() => {
                void navigate('/customers/import');
              }}
            >
              Import
            </Button>
            <Button
              variant="primary"
              icon={<Plus />}
              onClick={() => {
                void navigate('/customers/new');
              }}
            >
              Add customer
            </Button>
          </>
        }
      />

      <div className="customer-segments" role="group" aria-label="Segments">
        {[...BUILT_IN_SEGMENTS, ...segments].map((entry) => (
          <Chip
            key={entry.id}
            selected={segment === entry.id}
            {...(entry.count === undefined ? {} : { count: entry.count })}
            onSelectedChange={() => {
              setSelected(new Set());
              chooseSegment(entry.id);
            }}
          >
            {entry.label}
          </Chip>
        ))}
        <IconButton
          size="sm"
          aria-label="New segment"
          icon={<Plus />}
          onClick={() => {
            void navigate('/customers/segments/new');
          }}
        />
      </div>

      {selected.size > 0 ? (
        <div
          className="k-screen-toolbar customer-toolbar--bulk"
          role="toolbar"
          aria-label="Selection"
        >
          <span className="customer-toolbar__count">{selected.size} selected</span>
          <Button
            size="sm"
            icon={<Tag />}
            onClick={() => {
              setTagText('');
              setTagOpen(true);
            }}
          >
            Add tag
          </Button>
          <Button
            size="sm"
            variant="danger"
            icon={<Trash2 />}
            onClick={() => {
              setDeleteOpen(true);
            }}
          >
            Delete
          </Button>
          <span className="customer-toolbar__spacer" />
          <IconButton
            aria-label="Clear selection"
            icon={<X />}
            onClick={() => {
              setSelected(new Set());
            }}
          />
        </div>
      ) : (
        <div className="k-screen-toolbar">
          <SearchField
            className="k-screen-toolbar__search"
            label="Search customers"
            hideLabel
            placeholder="Search customers"
            value={searchText}
            onChange={setSearchText}
          />
          <Button
            icon={<ListFilter />}
            onClick={() => {
              setFilterOpen(true);
            }}
          >
            {filterCount > 0 ? `Filter (${filterCount})` : 'Filter'}
          </Button>
        </div>
      )}

      {fromCache && (
        <p className="k-screen-note">
          <WifiOff aria-hidden="true" /> Showing customers saved on this device.
        </p>
      )}

      {wide && !loading && (
        <div className="k-screen-toolbar" role="group" aria-label="Sort">
          <Checkbox
            label={allShownSelected ? 'Clear selection' : 'Select all shown'}
            checked={allShownSelected ? true : someShownSelected ? 'indeterminate' : false}
            disabled={shown.length === 0}
            onCheckedChange={() => {
              setSelected(allShownSelected ? new Set() : new Set(shown.map((row) => row._id)));
            }}
          />
          <span className="customer-toolbar__spacer" />
          {SORTABLE.map((entry) => (
            <Button
              key={entry.field}
              size="sm"
              variant={sort.field === entry.field ? 'secondary' : 'ghost'}
              aria-pressed={sort.field === entry.field}
              onClick={() => {
                setCustomerSort(nextCustomerSort(sort, entry.field));
              }}
            >
              {headingText(entry.heading, entry.field, sort)}
            </Button>
          ))}
        </div>
      )}

      {wide ? (
        <DataTable
          className="customer-table"
          label="Customers"
          columns={columns}
          rows={shown}
          getRowId={(customer) => customer._id}
          onRowActivate={open}
          loading={loading}
          empty={emptyState}
        />
      ) : loading ? (
        <ul className="customer-placeholders" aria-busy="true" aria-label="Loading customers">
          {Array.from({ length: PLACEHOLDER_ROWS }, (_, index) => (
            <li key={index} className="customer-placeholder">
              <Skeleton shape="circle" />
              <Skeleton width={index % 2 === 0 ? 'three-quarters' : 'half'} />
            </li>
          ))}
        </ul>
      ) : (
        <List
          className="customer-cards"
          label="Customers"
          items={shown}
          getKey={(customer) => customer._id}
          itemHeight={88}
          onItemActivate={open}
          empty={emptyState}
          renderItem={(customer) => (
            <span className="customer-card">
              <Avatar name={displayName(customer)} />
              <span className="customer-card__body">
                <span className="customer-card__name">{displayName(customer)}</span>
                <span className="customer-card__detail">
                  {[field(customer, 'email'), field(customer, 'phone')]
                    .filter((part) => part !== '')
                    .join(' · ')}
                </span>
                <span className="customer-card__detail">
                  {customerLocation(customer)} · {totalOrders(customer)} orders ·{' '}
                  {formatSpentCents(customer.total_spent)}
                </span>
              </span>
              {isSubscribed(customer) && <Badge tone="success">Subscribed</Badge>}
            </span>
          )}
        />
      )}

      <FilterDialog
        open={filterOpen}
        onOpenChange={setFilterOpen}
        filters={filters}
        onChange={changeFilters}
      />

      <Dialog
        open={tagOpen}
        onOpenChange={setTagOpen}
        title="Add tag to selected"
        size="sm"
        onSubmit={() => {
          const tag = tagText.trim();
          setTagOpen(false);
          if (tag !== '') void bulk('add_tags', { tags: [tag] });
        }}
        footer={
          <>
            <Button
              onClick={() => {
                setTagOpen(false);
              }}
            >
              Cancel
            </Button>
            <Button variant="primary" type="submit">
              Add tag
            </Button>
          </>
        }
      >
        <TextField
          label="Tag"
          value={tagText}
          onChange={(event) => {
            setTagText(event.target.value);
          }}
        />
      </Dialog>

      <ConfirmDialog
        open={deleteOpen}
        onOpenChange={setDeleteOpen}
        title="Delete customers"
        message={`Delete ${selected.size} customer(s)?`}
        confirmLabel="Delete"
        tone="danger"
        onConfirm={() => bulk('delete')}
      />

      <ConfirmDialog
        open={exportMessage !== null}
        onOpenChange={(isOpen) => {
          if (!isOpen) setExportMessage(null);
        }}
        title="Export"
        message={exportMessage ?? ''}
        confirmLabel="OK"
        onConfirm={() => {
          setExportMessage(null);
        }}
      />
    </ScreenPage>
  );
}

import {
  ArrowLeft,
  Mail,
  MoreHorizontal,
  NotebookPen,
  ShoppingBag,
  WifiOff,
  X,
} from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useNavigate, useParams, useSearchParams } from 'react-router';
import {
  Badge,
  Button,
  Card,
  Chip,
  ConfirmDialog,
  EmptyState,
  IconButton,
  Menu,
  MenuItem,
  MenuSeparator,
  PageHeader,
  ScreenPage,
  Spinner,
  Switch,
  Tabs,
  TextField,
  cx,
  toast,
} from '../ui';
import { apiErrorText, customerAPI, responseStatus } from '../core/api';
import { isRecord, type JsonObject } from '../core/json';
import { isNetworkError } from '../core/outbox/offlineEdits';
import { getTableStore } from '../core/tables/syncTables';
import {
  cachedDetail,
  consentPatch,
  customerFigures,
  FROM_DEVICE_NOTE,
  customerTags,
  lastActive,
  orderNumber,
  parseCustomerDetail,
  paymentState,
  paymentTone,
  preferredChannel,
  relativeTime,
  shortDate,
  type CustomerDetail,
} from './customerDetail';
import { contactPatch, typedKraPin, withTag } from './customerForm';
import {
  addressLine,
  addressName,
  defaultAddress,
  displayName,
  field,
  formatKesWhole,
  parseAddresses,
  statusText,
  totalOrders,
} from './customerRecord';
import { SAVED_OFFLINE, saveCustomerChange, saveErrorText } from './customerSave';
import { Avatar } from './CustomerListScreen';
import './CustomerDetailScreen.css';

const TAB_IDS = ['overview', 'orders', 'timeline', 'addresses', 'notes'] as const;
type TabId = (typeof TAB_IDS)[number];

type LoadState =
  | { kind: 'loading' }
  | { kind: 'error'; message: string }
  | { kind: 'ready'; detail: CustomerDetail };

async function loadDetail(id: string): Promise<LoadState> {
  try {
    const response = await customerAPI.get(id);
    const detail = parseCustomerDetail(response.data);
    return detail === null
      ? { kind: 'error', message: 'Customer not found.' }
      : { kind: 'ready', detail };
  } catch (error) {
    if (isNetworkError(error)) {
      const row = getTableStore('customers').getSnapshot().rows.get(id);
      const orders = [...getTableStore('orders').getSnapshot().rows.values()];
      if (row !== undefined) return { kind: 'ready', detail: cachedDetail(row, orders) };
    }
    if (responseStatus(error) === 404) return { kind: 'error', message: 'Customer not found.' };
    return { kind: 'error', message: apiErrorText(error, 'Failed to load customer') };
  }
}

function OrderRow({ order, onOpen }: { order: JsonObject; onOpen: () => void }) {
  const state = paymentState(order);
  return (
    <li>
      <button type="button" className="customer-order" onClick={onOpen}>
        <span className="customer-order__number">{orderNumber(order)}</span>
        <span className="customer-order__date">{shortDate(order.created_at)}</span>
        <span className="customer-order__total">{formatKesWhole(order.total)}</span>
        {state !== '' && <Badge tone={paymentTone(state)}>{state}</Badge>}
      </button>
    </li>
  );
}

/** One customer: figures, orders, timeline, addresses, notes and tags, with edits. */
export function CustomerDetailScreen() {
  const { id = '' } = useParams();
  const [params, setParams] = useSearchParams();
  const navigate = useNavigate();
  const [state, setState] = useState<LoadState>({ kind: 'loading' });
  const [saving, setSaving] = useState(false);
  const [banner, setBanner] = useState<string | null>(null);
  const [editingContact, setEditingContact] = useState(false);
  const [contact, setContact] = useState({ firstName: '', lastName: '', phone: '', kraPin: '' });
  const [contactError, setContactError] = useState<string | null>(null);
  const [notes, setNotes] = useState('');
  const [newTag, setNewTag] = useState('');
  const [confirm, setConfirm] = useState<'erase' | 'delete' | null>(null);
  const [orderSearch, setOrderSearch] = useState('');
  const [nowMs] = useState(() => Date.now());

  const tabParam = params.get('tab');
  const tab: TabId = (TAB_IDS as readonly string[]).includes(tabParam ?? '')
    ? (tabParam as TabId)
    : 'overview';

  const fillFields = useCallback((customer: JsonObject) => {
    setContact({
      firstName: field(customer, 'first_name'),
      lastName: field(customer, 'last_name'),
      phone: field(customer, 'phone'),
      kraPin: field(customer, 'kra_pin'),
    });
    setNotes(field(customer, 'notes'));
  }, []);

  useEffect(() => {
    let current = true;
    void loadDetail(id).then((next) => {
      if (!current) return;
      setState(next);
      if (next.kind === 'ready') fillFields(next.detail.customer);
    });
    return () => {
      current = false;
    };
  }, [id, fillFields]);

  const detail = state.kind === 'ready' ? state.detail : null;
  const customer = detail?.customer ?? null;

  const save = async (patch: Record<string, unknown>): Promise<boolean> => {
    if (customer === null) return false;
    setSaving(true);
    setBanner(null);
    try {
      const result = await saveCustomerChange(id, patch);
      const merged =
        result.kind === 'saved' && result.customer !== null
          ? { ...customer, ...result.customer }
          : { ...customer, ...patch };
      if (result.kind === 'queued')
        toast({ title: SAVED_OFFLINE.title, description: SAVED_OFFLINE.body });
      setState((current) =>
        current.kind === 'ready'
          ? { kind: 'ready', detail: { ...current.detail, customer: merged } }
          : current,
      );
      return true;
    } catch (error) {
      setBanner(saveErrorText(error, "Couldn't save. Please try again."));
      return false;
    } finally {
      setSaving(false);
    }
  };

  const figures = useMemo(
    () => (detail === null ? [] : customerFigures(detail, nowMs)),
    [detail, nowMs],
  );

  if (state.kind === 'loading') {
    return (
      <ScreenPage className="customer-detail--center">
        <Spinner size="lg" label="Loading customer" />
      </ScreenPage>
    );
  }
  if (state.kind === 'error' || customer === null || detail === null) {
    return (
      <ScreenPage className="customer-detail--center">
        <EmptyState
          title={state.kind === 'error' ? state.message : 'Customer not found.'}
          action={<Button onClick={() => void navigate('/customers')}>Back to customers</Button>}
        />
      </ScreenPage>
    );
  }

  const name = displayName(customer);
  const email = field(customer, 'email');
  const phone = field(customer, 'phone');
  const tags = customerTags(customer);
  const addresses = parseAddresses(customer);
  const mainAddress = defaultAddress(customer);
  const orderCount = totalOrders(detail.stats) || totalOrders(customer) || detail.orders.length;
  const active = lastActive(customer, detail.stats);
  const headerLine = [
    email,
    phone,
    mainAddress?.city ?? '',
    `Since ${shortDate(customer.created_at)}`,
    active === null ? '' : `Active ${relativeTime(active, nowMs)}`,
  ]
    .filter((part) => part !== '')
    .join('  ·  ');
  const consent = isRecord(customer.marketing_consent) ? customer.marketing_consent : {};
  const openTab = (next: string) => {
    setParams(next === 'overview' ? {} : { tab: next }, { replace: true });
  };

  const contactCard = (
    <Card
      title="Contact"
      actions={
        !editingContact && (
          <Button
            size="sm"
            variant="ghost"
            onClick={() => {
              setEditingContact(true);
            }}
          >
            Edit
          </Button>
        )
      }
    >
      {editingContact ? (
        <form
          className="customer-form-grid"
          onSubmit={(event) => {
            event.preventDefault();
            const checked = contactPatch(contact);
            if (!checked.ok) {
              setContactError(checked.error);
              return;
            }
            setContactError(null);
            void save(checked.patch).then((ok) => {
              if (ok) setEditingContact(false);
            });
          }}
        >
          <TextField
            label="First name"
            value={contact.firstName}
            onChange={(event) => {
              setContact({ ...contact, firstName: event.target.value });
            }}
          />
          <TextField
            label="Last name"
            value={contact.lastName}
            onChange={(event) => {
              setContact({ ...contact, lastName: event.target.value });
            }}
          />
          <TextField
            label="Phone"
            value={contact.phone}
            onChange={(event) => {
              setContact({ ...contact, phone: event.target.value });
            }}
          />
          <TextField
            label="KRA PIN (e.g. P051234567X)"
            value={contact.kraPin}
            error={contactError ?? undefined}
            onChange={(event) => {
              setContact({ ...contact, kraPin: typedKraPin(event.target.value) });
            }}
          />
          <div className="customer-form-actions">
            <Button
              onClick={() => {
                fillFields(customer);
                setContactError(null);
                setEditingContact(false);
              }}
            >
              Cancel
            </Button>
            <Button variant="primary" type="submit" loading={saving}>
              {saving ? 'Saving…' : 'Save'}
            </Button>
          </div>
        </form>
      ) : (
        <dl className="customer-facts">
          <dt>Email</dt>
          <dd>
            {email || '—'}{' '}
            {email !== '' && (
              <Badge tone={customer.email_verified === true ? 'success' : 'neutral'}>
                {customer.email_verified === true ? 'Verified' : 'Unverified'}
              </Badge>
            )}
          </dd>
          <dt>Phone</dt>
          <dd>
            {phone || '—'}{' '}
            {customer.phone_verified === true && <Badge tone="success">Verified</Badge>}
          </dd>
          <dt>KRA PIN</dt>
          <dd>
            {field(customer, 'kra_pin') || '—'}{' '}
            {field(customer, 'kra_pin') !== '' && <Badge tone="info">KRA PIN</Badge>}
          </dd>
          <dt>Language</dt>
          <dd>{(field(customer, 'locale') || 'en').toUpperCase()}</dd>
          <dt>Preferred channel</dt>
          <dd>{preferredChannel(customer)}</dd>
        </dl>
      )}
    </Card>
  );

  const marketingCard = (
    <Card title="Marketing">
      <Switch
        label="Email subscription"
        checked={
          consent.email === true ||
          (consent.email === undefined && customer.marketing_opt_in === true)
        }
        disabled={saving}
        description={
          typeof consent.email_opted_in_at === 'string'
            ? `Opted in ${shortDate(consent.email_opted_in_at)}${typeof consent.source === 'string' ? ` · via ${consent.source}` : ''}`
            : undefined
        }
        onCheckedChange={(on) => void save(consentPatch(customer, 'email', on))}
      />
      <Switch
        label="SMS subscription"
        checked={consent.sms === true}
        disabled={saving}
        description={
          typeof consent.sms_opted_in_at === 'string'
            ? `Opted in ${shortDate(consent.sms_opted_in_at)}`
            : undefined
        }
        onCheckedChange={(on) => void save(consentPatch(customer, 'sms', on))}
      />
    </Card>
  );

  const addressCard = (
    <Card
      title="Default address"
      actions={
        addresses.length > 1 && (
          <Button
            size="sm"
            variant="ghost"
            onClick={() => {
              openTab('addresses');
            }}
          >
            View all {addresses.length}
          </Button>
        )
      }
    >
      {mainAddress === null ? (
        <p className="customer-muted">No addresses on file</p>
      ) : (
        <address className="customer-address">
          <strong>{addressName(mainAddress)}</strong>
          <span>{addressLine(mainAddress)}</span>
          {mainAddress.phone !== '' && <span>{mainAddress.phone}</span>}
        </address>
      )}
    </Card>
  );

  const openOrder = (order: JsonObject) => {
    if (typeof order._id === 'string') void navigate(`/order/${encodeURIComponent(order._id)}`);
  };
  const createOrder = () => void navigate(`/create-order?customer_id=${encodeURIComponent(id)}`);

  const orders = detail.orders;
  const unpaid = orders
    .filter((order) => ['pending', 'due_later'].includes(paymentState(order)))
    .slice(0, 4);
  const lastOrder = detail.lastOrder ?? orders[0] ?? null;
  const recent = orders.filter((order) => order !== lastOrder).slice(1, 5);
  const hasOrders = lastOrder !== null || orders.length > 0;

  const overview = (
    <div className="customer-overview">
      <div className="customer-overview__main">
        {!hasOrders ? (
          <Card title="Get started">
            <EmptyState
              size="compact"
              icon={<ShoppingBag />}
              title="No orders yet"
              text={`${field(customer, 'first_name') || 'This customer'} hasn't placed an order. Create one for them, or leave a note to remember what they asked about.`}
              action={
                <div className="customer-form-actions">
                  <Button variant="primary" onClick={createOrder}>
                    Create their first order
                  </Button>
                  <Button
                    onClick={() => {
                      openTab('notes');
                    }}
                  >
                    Add a note
                  </Button>
                </div>
              }
            />
          </Card>
        ) : (
          <>
            {unpaid.length > 0 && (
              <Card
                title={`Unpaid (${unpaid.length})`}
                actions={<Badge tone="warning">Follow up</Badge>}
              >
                <ul className="customer-orders">
                  {unpaid.map((order, index) => (
                    <OrderRow
                      key={index}
                      order={order}
                      onOpen={() => {
                        openOrder(order);
                      }}
                    />
                  ))}
                </ul>
              </Card>
            )}
            {lastOrder !== null && (
              <Card
                title="Last order"
                actions={
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => {
                      openTab('orders');
                    }}
                  >
                    See all
                  </Button>
                }
              >
                <ul className="customer-orders">
                  <OrderRow
                    order={lastOrder}
                    onOpen={() => {
                      openOrder(lastOrder);
                    }}
                  />
                </ul>
              </Card>
            )}
            {recent.length >= 2 && (
              <Card
                title="Recent orders"
                actions={
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => {
                      openTab('orders');
                    }}
                  >
                    See all {orders.length}
                  </Button>
                }
              >
                <ul className="customer-orders">
                  {recent.map((order, index) => (
                    <OrderRow
                      key={index}
                      order={order}
                      onOpen={() => {
                        openOrder(order);
                      }}
                    />
                  ))}
                </ul>
              </Card>
            )}
          </>
        )}
      </div>
      <div className="customer-overview__side">
        {contactCard}
        {marketingCard}
        {addressCard}
      </div>
    </div>
  );

  const needle = orderSearch.trim().toLowerCase();
  const matching = orders.filter(
    (order) =>
      needle === '' ||
      orderNumber(order).toLowerCase().includes(needle) ||
      (typeof order._id === 'string' && order._id.toLowerCase().includes(needle)),
  );
  const ordersTab = (
    <div className="customer-tab">
      <div className="customer-toolbar-row">
        <TextField
          label="Search by order number"
          hideLabel
          placeholder="Search by order number"
          value={orderSearch}
          onChange={(event) => {
            setOrderSearch(event.target.value);
          }}
        />
        <Button variant="primary" onClick={createOrder}>
          New order
        </Button>
      </div>
      <Card title={`${needle === '' ? 'All orders' : 'Matching'} (${matching.length})`}>
        {matching.length === 0 ? (
          <p className="customer-muted">{needle === '' ? 'No orders yet' : 'No matches'}</p>
        ) : (
          <ul className="customer-orders">
            {matching.map((order, index) => (
              <OrderRow
                key={index}
                order={order}
                onOpen={() => {
                  openOrder(order);
                }}
              />
            ))}
          </ul>
        )}
      </Card>
    </div>
  );

  const timelineTab = (
    <Card title={`Timeline (${detail.timeline.length})`}>
      {detail.timeline.length === 0 ? (
        <p className="customer-muted">No activity yet</p>
      ) : (
        <ul className="customer-timeline">
          {detail.timeline.map((event, index) => (
            <li key={index}>
              <span>{field(event, 'message')}</span>
              <span className="customer-muted">
                {shortDate(event.created_at)}
                {field(event, 'author') !== '' && ` · ${field(event, 'author')}`}
              </span>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );

  const addressesTab =
    addresses.length === 0 ? (
      <EmptyState
        title="No addresses on file"
        text="Ask the customer to add one at checkout, or add it here on their behalf."
      />
    ) : (
      <div className="customer-tab">
        <h2 className="customer-section-title">Addresses ({addresses.length})</h2>
        <div className="customer-address-grid">
          {addresses.map((address, index) => (
            <Card
              key={address._id || index}
              title={addressName(address)}
              actions={address === mainAddress && <Badge tone="brand">Default</Badge>}
            >
              <address className="customer-address">
                <span>{addressLine(address)}</span>
                {address.phone !== '' && <span>{address.phone}</span>}
              </address>
            </Card>
          ))}
        </div>
      </div>
    );

  const storedNotes = field(customer, 'notes');
  const notesTab = (
    <div className="customer-tab">
      <Card title="Notes">
        <p className="customer-muted">
          Notes are visible only to you and your staff. Anything you jot here will be waiting the
          next time you or your team opens this customer.
        </p>
        <label className="customer-notes">
          <span className="k-visually-hidden">Notes</span>
          <textarea
            className="customer-notes__input"
            value={notes}
            rows={5}
            onChange={(event) => {
              setNotes(event.target.value);
            }}
          />
        </label>
        {notes !== storedNotes && (
          <div className="customer-form-actions">
            <Button variant="primary" loading={saving} onClick={() => void save({ notes })}>
              {saving ? 'Saving…' : 'Save'}
            </Button>
          </div>
        )}
      </Card>
      <Card title="Tags">
        {tags.length === 0 ? (
          <p className="customer-muted">No tags. Add one to segment this customer.</p>
        ) : (
          <div className="customer-tags">
            {tags.map((tag) => (
              <Chip
                key={tag}
                onRemove={() => void save({ customer_tags: tags.filter((other) => other !== tag) })}
              >
                {tag}
              </Chip>
            ))}
          </div>
        )}
        <form
          className="customer-toolbar-row"
          onSubmit={(event) => {
            event.preventDefault();
            const next = withTag(tags, newTag);
            if (next === null) return;
            void save({ customer_tags: next }).then((ok) => {
              if (ok) setNewTag('');
            });
          }}
        >
          <TextField
            label="Add tag"
            hideLabel
            placeholder="Add tag"
            value={newTag}
            onChange={(event) => {
              setNewTag(event.target.value);
            }}
          />
          <Button type="submit">Add</Button>
        </form>
      </Card>
    </div>
  );

  return (
    <ScreenPage>
      <PageHeader
        title={
          <span className="customer-detail__title">
            <Avatar name={name} />
            {name}
          </span>
        }
        back={
          <IconButton
            aria-label="Back to customers"
            icon={<ArrowLeft />}
            onClick={() => void navigate('/customers')}
          />
        }
        meta={
          <>
            <Badge tone="success">{statusText(customer)}</Badge>
            {orderCount === 0 && <Badge tone="info">New</Badge>}
            {customer.tax_exempt === true && <Badge tone="warning">Tax-exempt</Badge>}
          </>
        }
        subtitle={headerLine}
        actions={
          <>
            <Button
              icon={<Mail />}
              disabled={email === ''}
              onClick={() => {
                window.location.href = `mailto:${email}`;
              }}
            >
              Message
            </Button>
            <Button
              icon={<NotebookPen />}
              onClick={() => {
                openTab('notes');
              }}
            >
              Add note
            </Button>
            <Button variant="primary" icon={<ShoppingBag />} onClick={createOrder}>
              Create order
            </Button>
            <Menu
              align="end"
              trigger={
                <IconButton aria-label="More" icon={<MoreHorizontal />} variant="secondary" />
              }
            >
              <MenuItem
                onSelect={() =>
                  void customerAPI.sendInvite(id).then(
                    () => toast('Invite sent.'),
                    () => undefined,
                  )
                }
              >
                Send invite
              </MenuItem>
              <MenuItem
                onSelect={() =>
                  void customerAPI.requestData(id).then(
                    () => toast("Data request queued. We'll email it to the customer."),
                    () => undefined,
                  )
                }
              >
                Request customer data
              </MenuItem>
              <MenuSeparator />
              <MenuItem
                tone="danger"
                onSelect={() => {
                  setConfirm('erase');
                }}
              >
                Erase personal data
              </MenuItem>
              <MenuItem
                tone="danger"
                onSelect={() => {
                  setConfirm('delete');
                }}
              >
                Delete customer
              </MenuItem>
            </Menu>
          </>
        }
      />

      {banner !== null && (
        <div className="customer-banner" role="alert">
          <span>{banner}</span>
          <IconButton
            size="sm"
            aria-label="Dismiss"
            icon={<X />}
            onClick={() => {
              setBanner(null);
            }}
          />
        </div>
      )}

      {detail.fromDevice === true && (
        <p className="customer-device-note" role="note">
          <WifiOff aria-hidden="true" />
          {FROM_DEVICE_NOTE}
        </p>
      )}
      <dl className="k-screen-figures customer-figures">
        {figures.map((figure) => (
          <div
            key={figure.label}
            className={cx('k-screen-figure', figure.warning && 'customer-figure--warning')}
          >
            <dt className="k-screen-figure__label">{figure.label}</dt>
            <dd className="k-screen-figure__value">{figure.value}</dd>
            {figure.hint !== null && <dd className="customer-figure__hint">{figure.hint}</dd>}
          </div>
        ))}
      </dl>

      <Tabs
        label="Customer"
        value={tab}
        onValueChange={openTab}
        items={[
          { value: 'overview', label: 'Overview', content: overview },
          {
            value: 'orders',
            label: 'Orders',
            ...(orderCount > 0 ? { count: orderCount } : {}),
            content: ordersTab,
          },
          {
            value: 'timeline',
            label: 'Timeline',
            ...(detail.timeline.length > 0 ? { count: detail.timeline.length } : {}),
            content: timelineTab,
          },
          {
            value: 'addresses',
            label: 'Addresses',
            ...(addresses.length > 0 ? { count: addresses.length } : {}),
            content: addressesTab,
          },
          { value: 'notes', label: 'Notes', content: notesTab },
        ]}
      />

      <ConfirmDialog
        open={confirm !== null}
        onOpenChange={(open) => {
          if (!open) setConfirm(null);
        }}
        title={confirm === 'erase' ? 'Erase personal data' : 'Delete customer'}
        message={
          confirm === 'erase'
            ? "Erase this customer's personal data? Orders remain but PII is cleared."
            : 'Delete this customer?'
        }
        confirmLabel={confirm === 'erase' ? 'Erase' : 'Delete'}
        tone="danger"
        onConfirm={async () => {
          try {
            if (confirm === 'erase') await customerAPI.erase(id);
            else await customerAPI.delete(id);
            void navigate('/customers');
          } catch (error) {
            if (confirm === 'delete') setBanner(apiErrorText(error, 'Delete failed'));
            throw error;
          }
        }}
      />
    </ScreenPage>
  );
}

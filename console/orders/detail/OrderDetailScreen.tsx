import {
  AlertTriangle,
  ChevronDown,
  ChevronRight,
  Copy,
  FileText,
  MapPin,
  MessageCircle,
  Navigation,
  Printer,
  XCircle,
} from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { Link, useNavigate, useParams } from 'react-router';
import {
  Badge,
  Button,
  Card,
  ConfirmDialog,
  Menu,
  MenuItem,
  PageHeader,
  ScreenPage,
  Skeleton,
  SkeletonText,
  TextField,
  cx,
} from '../../ui';
import { apiErrorText, orderAPI } from '../../core/api';
import { useSeller } from '../../core/session/authStore';
import { getTableStore } from '../../core/tables/syncTables';
import { printHTML, usePrintTemplatesStore } from '../../printing/templates';
import { NoticeDialog, type Notice } from '../NoticeDialog';
import { isCancelled } from '../orderDisplay';
import type { Order } from '../orderRecord';
import {
  AddressLines,
  BillingCard,
  CustomerCard,
  DetailsCard,
  EtimsBadge,
  EtimsQr,
  FlagCard,
  FulfilmentCard,
  LineRow,
  PaymentSummary,
  TimelineCard,
} from './OrderDetailCards';
import { createOrderReloader, loadOrder, type OrderLoad } from './orderDetailLoad';
import { invoiceDocument } from './orderInvoicePrint';
import {
  addressLines,
  billingSameAsShipping,
  customerName,
  deliveryPin,
  etimsDetail,
  fulfillmentBadge,
  invoiceEditorPath,
  itemsTitle,
  longDate,
  navigateUrl,
  offeredActions,
  parseShippingQuote,
  payLinkWhatsappUrl,
  paymentBadge,
  riderLink,
  showsPayLinkCard,
  splitTags,
  tagText,
} from './orderDetailRules';
import { createScreenToast } from './screenToast';
import './OrderDetailScreen.css';

type Confirmable = 'cancel' | 'archive' | 'fulfil' | 'markPaid';

/** The device's copy of the order, found by its id or by the client id of an offline sale. */
async function cachedOrderRow(id: string): Promise<unknown> {
  const table = getTableStore('orders');
  await table.hydrate();
  const { rows } = table.getSnapshot();
  return rows.get(id) ?? [...rows.values()].find((row) => row.client_uuid === id) ?? null;
}

async function fetchOrderBody(id: string): Promise<unknown> {
  return (await orderAPI.get(id)).data;
}

function openOutside(url: string): boolean {
  try {
    window.open(url, '_blank', 'noopener,noreferrer');
    return true;
  } catch (error) {
    console.warn('[orders] An outside link could not be opened', error);
    return false;
  }
}

function Breadcrumb({ current, onBack }: { current: string; onBack: () => void }) {
  return (
    <nav className="order-breadcrumb" aria-label="Breadcrumb">
      <Link to="/">Home</Link>
      <ChevronRight aria-hidden="true" />
      <button type="button" className="order-breadcrumb__back" onClick={onBack}>
        Orders
      </button>
      <ChevronRight aria-hidden="true" />
      <span aria-current="page">{current}</span>
    </nav>
  );
}

/** One order in full, with every action a seller takes on it. */
export function OrderDetailScreen() {
  const { id = '' } = useParams();
  // A new id is a new screen: nothing of the previous order's state carries over.
  return <OrderDetail key={id} id={id} />;
}

function OrderDetail({ id }: { id: string }) {
  const navigate = useNavigate();
  const seller = useSeller();

  const [order, setOrder] = useState<Order | null>(null);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState(false);
  const [busy, setBusy] = useState(false);
  const [paying, setPaying] = useState(false);
  const [posting, setPosting] = useState(false);
  const [savingTags, setSavingTags] = useState(false);
  const [retrying, setRetrying] = useState(false);
  const [quoting, setQuoting] = useState(false);
  const [confirming, setConfirming] = useState<Confirmable | null>(null);
  const [notice, setNotice] = useState<Notice | null>(null);
  const [menuOpen, setMenuOpen] = useState(false);
  const [noteOpen, setNoteOpen] = useState(false);
  const [noteDraft, setNoteDraft] = useState('');
  const [tagsEditing, setTagsEditing] = useState(false);
  const [tagDraft, setTagDraft] = useState('');
  const [quoteText, setQuoteText] = useState('');

  const toaster = useMemo(() => createScreenToast(), []);
  useEffect(
    () => () => {
      toaster.dispose();
    },
    [toaster],
  );
  const shownToast = useSyncExternalStore(toaster.subscribe, toaster.current);
  const retryRunning = useRef(false);
  const shownOrder = useRef<Order | null>(null);
  useEffect(() => {
    shownOrder.current = order;
  }, [order]);

  const apply = useCallback((result: OrderLoad) => {
    if (result.kind === 'loaded') {
      // The tag editor takes the tags when it opens, so a reload never clears typing.
      setOrder(result.order);
      setLoadError(false);
    } else {
      setOrder(null);
      setLoadError(true);
    }
    setLoading(false);
  }, []);

  const reloader = useMemo(
    () =>
      createOrderReloader(
        () => loadOrder(id, { fetchOrder: fetchOrderBody, cachedRow: cachedOrderRow }),
        apply,
      ),
    [id, apply],
  );
  useEffect(() => {
    void reloader.reload();
    return () => {
      reloader.dispose();
    };
  }, [reloader]);

  const reload = useCallback(() => {
    setLoadError(false);
    void reloader.reload();
  }, [reloader]);

  // The sync feed brings the backend's own changes (a tax receipt arriving, an edit on
  // another device): a newer copy of this order in the table starts a reload.
  useEffect(() => {
    const table = getTableStore('orders');
    return table.subscribe(() => {
      const current = shownOrder.current;
      if (current === null) return;
      const row = table.getSnapshot().rows.get(current._id);
      const stamp = typeof row?.updated_at === 'string' ? row.updated_at : '';
      if (stamp !== '' && stamp > (current.updated_at ?? '')) reload();
    });
  }, [reload]);

  const goBack = () => {
    const index = (window.history.state as { idx?: number } | null)?.idx ?? 0;
    if (index > 0) void navigate(-1);
    else void navigate('/orders');
  };

  if (order === null) {
    if (loading || !loadError) {
      return (
        <ScreenPage busy className="order-detail">
          <Breadcrumb current="Order details" onBack={goBack} />
          <PageHeader title="Order details" subtitle="Loading order details..." />
          <div className="order-detail__columns">
            <div className="order-detail__main">
              <Card>
                <SkeletonText lines={4} />
              </Card>
              <Card>
                <Skeleton shape="block" />
              </Card>
            </div>
            <div className="order-detail__side">
              <Card>
                <SkeletonText lines={3} />
              </Card>
            </div>
          </div>
        </ScreenPage>
      );
    }
    return (
      <ScreenPage className="order-detail">
        <Breadcrumb current="Error" onBack={goBack} />
        <PageHeader title="Error" />
        <Card className="order-detail__error">
          <p className="order-detail__error-title">Could not load order</p>
          <p className="order-muted">Check your connection and try again.</p>
          <Button
            variant="primary"
            onClick={() => {
              setLoading(true);
              reload();
            }}
          >
            Try again
          </Button>
        </Card>
      </ScreenPage>
    );
  }

  const orderId = order._id;
  const number = order.order_number;
  const offered = offeredActions(order);
  const cancelled = isCancelled(order);
  const payBadge = paymentBadge(order);
  const fulfilBadge = fulfillmentBadge(order);
  const shippingLines = addressLines(order.shipping_address);
  const billingSame = billingSameAsShipping(order);
  const pin = deliveryPin(order);
  const etims = etimsDetail(order);

  const fail = (text: string) => {
    toaster.show(text, 'error');
  };
  const succeed = (text: string) => {
    toaster.show(text, 'success');
    reload();
  };

  /** A confirmed action: the dialog stays open (the promise rejects) when it fails. */
  const confirmed = async (
    call: () => Promise<unknown>,
    success: string,
    failure: (error: unknown) => string,
    setRunning: (running: boolean) => void,
  ) => {
    setRunning(true);
    try {
      await call();
      succeed(success);
    } catch (error) {
      fail(failure(error));
      throw error;
    } finally {
      setRunning(false);
    }
  };

  const dialogs: Record<
    Confirmable,
    {
      title: string;
      message: string;
      confirm: string;
      danger?: boolean;
      run: () => Promise<void>;
    }
  > = {
    cancel: {
      title: 'Cancel order',
      message: `Are you sure you want to cancel order ${number}? This cannot be undone.`,
      confirm: 'Cancel order',
      danger: true,
      run: () =>
        confirmed(
          () => orderAPI.cancel(orderId),
          'Order cancelled',
          () => 'Failed to cancel order',
          setBusy,
        ),
    },
    archive: {
      title: 'Archive order',
      message: `Archive order ${number}? It will be hidden from the active orders list.`,
      confirm: 'Archive',
      run: () =>
        confirmed(
          () => orderAPI.archive(orderId),
          'Order archived',
          () => 'Failed to archive order',
          setBusy,
        ),
    },
    fulfil: {
      title: 'Fulfill order',
      message: `Mark all items in order ${number} as fulfilled?`,
      confirm: 'Mark as fulfilled',
      run: () =>
        confirmed(
          () => orderAPI.fulfill(orderId),
          'Order marked as fulfilled',
          () => 'Failed to fulfill order',
          setBusy,
        ),
    },
    markPaid: {
      title: 'Mark as paid',
      message: 'Confirm this order has been paid? This will also trigger eTIMS fiscalization.',
      confirm: 'Mark as paid',
      run: () =>
        confirmed(
          () => orderAPI.markPaid(orderId),
          'Order marked as paid',
          (error) => apiErrorText(error, 'Failed to mark as paid'),
          setPaying,
        ),
    },
  };

  const unarchive = async () => {
    setBusy(true);
    try {
      await orderAPI.unarchive(orderId);
      succeed('Order unarchived');
    } catch {
      fail('Failed to unarchive order');
    } finally {
      setBusy(false);
    }
  };

  const sendPayLink = () => {
    if (!openOutside(payLinkWhatsappUrl(order))) fail('Could not open WhatsApp');
  };

  const copyText = async (text: string): Promise<boolean> => {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch (error) {
      console.warn('[orders] The clipboard refused the text', error);
      fail('Could not copy to the clipboard');
      return false;
    }
  };

  const generatePayLink = async () => {
    const quote = parseShippingQuote(quoteText);
    if (!quote.ok) {
      setNotice({ title: 'Invalid amount', message: 'Enter a valid shipping cost in KES.' });
      return;
    }
    setQuoting(true);
    try {
      await orderAPI.setShippingQuote(orderId, quote.amount);
      setQuoteText('');
      succeed('Pay link generated');
    } catch {
      fail('Failed to set shipping quote');
    } finally {
      setQuoting(false);
    }
  };

  const retryEtims = async () => {
    if (retryRunning.current) return;
    retryRunning.current = true;
    setRetrying(true);
    try {
      await orderAPI.retryEtims(orderId);
      succeed('eTIMS sync re-queued');
    } catch (error) {
      fail(apiErrorText(error, 'Failed to re-queue eTIMS sync'));
    } finally {
      retryRunning.current = false;
      setRetrying(false);
    }
  };

  const printInvoice = async () => {
    try {
      if (seller === null) throw new Error('No seller is signed in');
      const store = usePrintTemplatesStore.getState();
      if (store.templates.length === 0) await store.ensureFetched();
      const { templates } = usePrintTemplatesStore.getState();
      await printHTML(invoiceDocument(templates, order, seller));
    } catch (error) {
      console.warn('[orders] The invoice could not be printed', error);
      fail('Failed to prepare invoice');
    }
  };

  const postNote = async () => {
    const text = noteDraft.trim();
    if (text === '' || posting) return;
    setPosting(true);
    try {
      await orderAPI.addNote(orderId, text);
      setNoteDraft('');
      setNoteOpen(false);
      succeed('Note added');
    } catch {
      fail('Failed to add note');
    } finally {
      setPosting(false);
    }
  };

  const saveTags = async () => {
    setSavingTags(true);
    try {
      await orderAPI.updateTags(orderId, splitTags(tagDraft));
      setTagsEditing(false);
      succeed('Tags saved');
    } catch {
      fail('Failed to save tags');
    } finally {
      setSavingTags(false);
    }
  };

  const markPaidButton = (
    <Button
      variant="secondary"
      loading={paying}
      onClick={() => {
        setConfirming('markPaid');
      }}
    >
      Mark as paid
    </Button>
  );

  const header = (
    <PageHeader
      title={
        <span className="order-detail__title">
          {cancelled && (
            <XCircle className="order-detail__mark--cancelled" role="img" aria-label="Cancelled" />
          )}
          {order.flagged === true && (
            <AlertTriangle
              className="order-detail__mark--flagged"
              role="img"
              aria-label="Flagged"
            />
          )}
          {number}
        </span>
      }
      subtitle={longDate(order.created_at)}
      meta={
        <>
          <Badge tone={payBadge.tone} dot>
            {payBadge.label}
          </Badge>
          <Badge tone={fulfilBadge.tone} dot>
            {fulfilBadge.label}
          </Badge>
        </>
      }
      actions={
        <>
          {offered.sendPayLink && (
            <Button icon={<MessageCircle />} onClick={sendPayLink}>
              Send pay link
            </Button>
          )}
          {offered.markPaid && markPaidButton}
          {offered.fulfil && (
            <Button
              variant="primary"
              disabled={busy}
              onClick={() => {
                setConfirming('fulfil');
              }}
            >
              Mark as fulfilled
            </Button>
          )}
          <Menu
            open={menuOpen}
            onOpenChange={setMenuOpen}
            align="end"
            trigger={
              <Button iconEnd={<ChevronDown />} disabled={busy}>
                More actions
              </Button>
            }
          >
            {offered.unarchive ? (
              <MenuItem onSelect={() => void unarchive()}>Unarchive order</MenuItem>
            ) : (
              <MenuItem
                onSelect={() => {
                  setConfirming('archive');
                }}
              >
                Archive order
              </MenuItem>
            )}
            {offered.cancel && (
              <MenuItem
                tone="danger"
                onSelect={() => {
                  setConfirming('cancel');
                }}
              >
                Cancel order
              </MenuItem>
            )}
          </Menu>
        </>
      }
    />
  );

  const payLinkCard = showsPayLinkCard(order) && (
    <Card
      title={
        order.pay_url !== undefined && order.pay_url !== ''
          ? 'Pay link ready'
          : 'Shipping quote needed'
      }
      className="order-paylink"
    >
      {order.pay_url !== undefined && order.pay_url !== '' ? (
        <>
          <p className="order-muted">
            Send this link to your customer so they can pay. The link stays valid until the order is
            paid or cancelled.
          </p>
          <p className="order-paylink__url">{order.pay_url}</p>
          <div className="order-buttons">
            <Button
              icon={<Copy />}
              onClick={() => {
                void copyText(order.pay_url ?? '').then((copied) => {
                  if (copied) toaster.show('Link copied');
                });
              }}
            >
              Copy
            </Button>
            <Button icon={<MessageCircle />} onClick={sendPayLink}>
              Send via WhatsApp
            </Button>
          </div>
        </>
      ) : (
        <form
          className="order-paylink__form"
          onSubmit={(event) => {
            event.preventDefault();
            void generatePayLink();
          }}
        >
          <p className="order-muted">
            Customer asked for a shipping quote. After agreeing the fee with them (e.g. on
            WhatsApp), enter it below to generate a secure pay link.
          </p>
          <TextField
            label="Shipping cost"
            hideLabel
            start="KES"
            placeholder="0.00"
            inputMode="decimal"
            value={quoteText}
            onChange={(event) => {
              setQuoteText(event.target.value);
            }}
          />
          <Button type="submit" variant="primary" loading={quoting}>
            Generate pay link
          </Button>
        </form>
      )}
    </Card>
  );

  const itemsCard = (
    <Card title={itemsTitle(order)}>
      {offered.fulfil && (
        <section className="order-items__section">
          <div className="order-items__heading">
            <h3 className="order-subheading">Unfulfilled</h3>
            <Button
              size="sm"
              disabled={busy}
              onClick={() => {
                setConfirming('fulfil');
              }}
            >
              {order.items.length > 1 ? 'Fulfill items' : 'Fulfill item'}
            </Button>
          </div>
          <ul className="order-lines">
            {order.items
              .filter((line) => line.fulfilled !== true)
              .map((line, index) => (
                <LineRow key={line._id ?? index} line={line} />
              ))}
          </ul>
        </section>
      )}
      {order.fulfillment_status === 'fulfilled' && (
        <section className="order-items__section">
          <div className="order-items__heading">
            <h3 className="order-subheading">Fulfilled</h3>
            {order.tracking_number !== undefined && order.tracking_number !== '' && (
              <span className="order-chip">
                {[order.carrier ?? '', order.tracking_number]
                  .filter((part) => part !== '')
                  .join(' · ')}
              </span>
            )}
          </div>
          <ul className="order-lines">
            {order.items.map((line, index) => (
              <LineRow key={line._id ?? index} line={line} />
            ))}
          </ul>
        </section>
      )}
      {cancelled && (
        <section className="order-items__section">
          <h3 className="order-subheading">Cancelled</h3>
          <ul className="order-lines">
            {order.items.map((line, index) => (
              <LineRow key={line._id ?? index} line={line} faded />
            ))}
          </ul>
        </section>
      )}
    </Card>
  );

  const paymentCard = (
    <Card title="Payment">
      <PaymentSummary order={order} />
      {offered.markPaid && <div className="order-buttons">{markPaidButton}</div>}
    </Card>
  );

  const etimsCard = (
    <Card title="Tax Receipt (eTIMS)" actions={<EtimsBadge order={order} />}>
      {etims.kind === 'synced' ? (
        <div className="order-etims">
          <dl className="order-facts">
            <div className="order-facts__row">
              <dt>CU Number</dt>
              <dd className="order-mono">{order.etims_cu_number ?? '—'}</dd>
            </div>
            <div className="order-facts__row">
              <dt>Invoice Number</dt>
              <dd className="order-mono">{order.etims_invoice_number ?? '—'}</dd>
            </div>
          </dl>
          {order.etims_qr_url !== undefined && order.etims_qr_url !== '' && (
            <div className="order-etims__verify">
              <EtimsQr url={order.etims_qr_url} />
              <Button
                size="sm"
                onClick={() => {
                  openOutside(order.etims_qr_url ?? '');
                }}
              >
                Verify on KRA
              </Button>
            </div>
          )}
        </div>
      ) : (
        <div className="order-etims">
          <p>{etims.text}</p>
          {etims.hint !== undefined && <p className="order-muted">{etims.hint}</p>}
          {etims.retry && (
            <div className="order-buttons">
              <Button loading={retrying} onClick={() => void retryEtims()}>
                Retry eTIMS sync
              </Button>
            </div>
          )}
        </div>
      )}
    </Card>
  );

  const invoiceButtons = (
    <div className="order-buttons order-detail__invoice">
      <Button icon={<Printer />} onClick={() => void printInvoice()}>
        Print / Download Invoice
      </Button>
      {offered.invoice && (
        <Button
          icon={<FileText />}
          onClick={() => {
            void navigate(invoiceEditorPath(order));
          }}
        >
          Invoice this order
        </Button>
      )}
    </div>
  );

  const notesCard = (
    <Card
      title="Notes"
      actions={
        <Button
          size="sm"
          variant="ghost"
          onClick={() => {
            setNoteOpen((open) => !open);
          }}
        >
          Add note
        </Button>
      }
    >
      {order.notes !== undefined && order.notes !== '' && (
        <p className="order-notes__text">{order.notes}</p>
      )}
      {noteOpen && (
        <form
          className="order-editor"
          onSubmit={(event) => {
            event.preventDefault();
            void postNote();
          }}
        >
          <textarea
            className="order-editor__text"
            aria-label="Note"
            placeholder="Leave a comment..."
            value={noteDraft}
            rows={3}
            onChange={(event) => {
              setNoteDraft(event.target.value);
            }}
          />
          <div className="order-buttons">
            <Button
              variant="ghost"
              onClick={() => {
                setNoteDraft('');
                setNoteOpen(false);
              }}
            >
              Cancel
            </Button>
            <Button
              type="submit"
              variant="primary"
              loading={posting}
              disabled={noteDraft.trim() === ''}
            >
              Post
            </Button>
          </div>
        </form>
      )}
      {(order.notes === undefined || order.notes === '') && !noteOpen && (
        <p className="order-muted">No notes yet</p>
      )}
    </Card>
  );

  const shippingCard = shippingLines.length > 0 && (
    <Card title="Shipping address">
      <p className="order-customer__name">{customerName(order)}</p>
      <AddressLines lines={shippingLines} />
      {order.shipping_address?.phone !== undefined && order.shipping_address.phone !== '' && (
        <p>{order.shipping_address.phone}</p>
      )}
      {pin !== null && (
        <div className="order-buttons">
          <Button
            size="sm"
            icon={<Navigation />}
            onClick={() => {
              openOutside(navigateUrl(pin));
            }}
          >
            Navigate to pin
          </Button>
          <Button
            size="sm"
            icon={<MapPin />}
            onClick={() => {
              void copyText(riderLink(pin)).then((copied) => {
                if (copied) {
                  setNotice({
                    title: 'Pin copied',
                    message:
                      'Delivery pin link copied. Paste it in WhatsApp or your courier app to share with the rider.',
                  });
                }
              });
            }}
          >
            Copy rider link
          </Button>
        </div>
      )}
    </Card>
  );

  const showsBilling = !billingSame || shippingLines.length > 0;

  const tagsCard = (
    <Card
      title="Tags"
      actions={
        <Button
          size="sm"
          variant="ghost"
          onClick={() => {
            setTagDraft(tagText(order));
            setTagsEditing((editing) => !editing);
          }}
        >
          {tagsEditing ? 'Cancel' : 'Edit'}
        </Button>
      }
    >
      {tagsEditing ? (
        <form
          className="order-editor"
          onSubmit={(event) => {
            event.preventDefault();
            void saveTags();
          }}
        >
          <TextField
            label="Tags"
            hideLabel
            placeholder="Add tags separated by commas"
            value={tagDraft}
            onChange={(event) => {
              setTagDraft(event.target.value);
            }}
          />
          <div className="order-buttons">
            <Button type="submit" variant="primary" loading={savingTags}>
              Save
            </Button>
          </div>
        </form>
      ) : (order.tags ?? []).length === 0 ? (
        <p className="order-muted">No tags</p>
      ) : (
        <ul className="order-tags" aria-label="Tags">
          {(order.tags ?? []).map((tag) => (
            <li key={tag} className="order-chip">
              {tag}
            </li>
          ))}
        </ul>
      )}
    </Card>
  );

  const dialog = confirming === null ? null : dialogs[confirming];

  return (
    <ScreenPage className="order-detail">
      <Breadcrumb current={number} onBack={goBack} />
      {header}
      <div className="order-detail__columns">
        <div className="order-detail__main">
          {payLinkCard}
          {itemsCard}
          {paymentCard}
          {etimsCard}
          {invoiceButtons}
          {(order.tracking_number !== undefined && order.tracking_number !== '') ||
          (order.carrier !== undefined && order.carrier !== '') ? (
            <FulfilmentCard order={order} />
          ) : null}
          {notesCard}
          <TimelineCard order={order} />
        </div>
        <div className="order-detail__side">
          <CustomerCard
            order={order}
            onOpen={(customerId) => {
              void navigate(`/customers/${customerId}`);
            }}
          />
          {shippingCard}
          {showsBilling && <BillingCard order={order} same={billingSame} />}
          <DetailsCard order={order} />
          {tagsCard}
          {order.flagged === true && <FlagCard />}
        </div>
      </div>

      <ConfirmDialog
        open={dialog !== null}
        onOpenChange={(open) => {
          if (!open) setConfirming(null);
        }}
        title={dialog?.title ?? ''}
        message={dialog?.message ?? ''}
        confirmLabel={dialog?.confirm ?? ''}
        cancelLabel="Go back"
        tone={dialog?.danger === true ? 'danger' : 'default'}
        onConfirm={() => dialog?.run() ?? Promise.resolve()}
      />
      <NoticeDialog
        hideClose
        notice={notice}
        onClose={() => {
          setNotice(null);
        }}
      />
      <div className="order-toast-region" aria-live="polite">
        {shownToast !== null && (
          <div
            key={shownToast.id}
            className={cx('order-toast', `order-toast--${shownToast.kind}`)}
            role={shownToast.kind === 'error' ? 'alert' : 'status'}
          >
            {shownToast.text}
          </div>
        )}
      </div>
    </ScreenPage>
  );
}

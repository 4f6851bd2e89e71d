import { PackagePlus, Plus, ScanBarcode } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import {
  Button,
  Card,
  Checkbox,
  Chip,
  ConfirmDialog,
  PageHeader,
  ScreenPage,
  TextField,
  toast,
} from '../../ui';
import type { Product } from '../../catalogue/productRecord';
import { apiErrorText, customerAPI, orderAPI } from '../../core/api';
import { isRecord } from '../../core/json';
import { canSellOffline, isNetworkError } from '../../core/outbox/offlineEdits';
import { createOfflineOrder } from '../../core/outbox/offlineOrder';
import { cancelTimer, now, nowIso, startTimer, type TimerId } from '../../core/platform/clock';
import { useAuthStore } from '../../core/session/authStore';
import { getSyncStatus } from '../../core/sync/syncStatus';
import { customerOfBody } from '../../customers/customerRecord';
import { renderOrder, printHTML, wrapDocument } from '../../printing/templates';
import { NoticeDialog, type Notice } from '../NoticeDialog';
import { ProductDialog } from '../pos/AddDialog';
import { lineFor } from '../pos/cart';
import { CameraScanner } from '../../core/camera/CameraScanner';
import { dialogVariants } from '../pos/productDialog';
import { SCAN_TONE } from '../pos/scanFeedback';
import { playScanTone } from '../pos/scanTone';
import { loadTillBranch, useTillBranch, useTillBranches } from '../pos/tillBranchStore';
import type { ProductDialogTarget } from '../pos/tillStore';
import { isRepeatScan, type LastScan } from './cameraRepeat';
import { CustomerCard, type ChosenCustomer } from './CustomerCard';
import { CustomItemDialog } from './CustomItemDialog';
import {
  addOneUnit,
  addTag,
  draftOfBody,
  EMPTY_FORM,
  formFromDraft,
  fromCustomerRecord,
  isBusinessPin,
  lineFromCart,
  mergeLines,
  normalisedPin,
  offlineOrderInput,
  orderBody,
  orderLocation,
  provisionalReceiptOrder,
  setLineQuantity,
  type OrderForm,
  type OrderLine,
} from './createOrderForm';
import {
  B2B_OFFLINE_TEXT,
  completionToast,
  INVALID_PIN_TEXT,
  OFFLINE_CONFIRM_TEXT,
  offlineSavedToast,
  type Completion,
} from './createOrderMessages';
import {
  claimCustomerLoad,
  claimDraftLoad,
  createOrderSnapshot,
  openDraftForm,
  resetCreateOrder,
  updateCreateOrderForm,
  useCreateOrderForm,
  useOpenDraftId,
} from './createOrderStore';
import { createOrderTotals } from './createOrderTotals';
import { OrderLines } from './OrderLinesCard';
import { PaymentCard } from './PaymentCard';
import { ProductPickerDialog } from './ProductPickerDialog';
import { lookUpCode } from './productSearch';
import './CreateOrderScreen.css';

const TOAST_MS = 4_000;
const FOUND_STATUS_MS = 1_000;
const MISS_STATUS_MS = 1_500;

/** The failure's text: the backend's `error`, else the error's own, else the fallback. */
function failureText(error: unknown, fallback: string): string {
  const own = error instanceof Error && error.message !== '' ? error.message : fallback;
  return apiErrorText(error, own);
}

/** The new order's number and id, under `order` or at the top of the answer. */
function createdOrder(body: unknown): { id: string; number: string } {
  const order = isRecord(body) && isRecord(body.order) ? body.order : isRecord(body) ? body : {};
  const id = typeof order._id === 'string' ? order._id : '';
  const number = order.order_number;
  return {
    id,
    number: typeof number === 'string' || typeof number === 'number' ? String(number) : '',
  };
}

function isOffline(): boolean {
  const status = getSyncStatus();
  return status.forcedOffline || !status.online;
}

function TagsField({
  tags,
  onChange,
}: {
  tags: readonly string[];
  onChange: (tags: readonly string[]) => void;
}) {
  const [typed, setTyped] = useState('');
  return (
    <div className="co-stack">
      <TextField
        label="Tags"
        hideLabel
        placeholder={tags.length === 0 ? 'Add tags…' : 'Add another…'}
        hint="Press Enter to add each tag"
        value={typed}
        onChange={(event) => {
          setTyped(event.target.value);
        }}
        onKeyDown={(event) => {
          if (event.key !== 'Enter') return;
          event.preventDefault();
          onChange(addTag(tags, typed));
          setTyped('');
        }}
      />
      {tags.length > 0 && (
        <div className="co-chips" aria-label="Tags">
          {tags.map((tag) => (
            <Chip
              key={tag}
              removeLabel={`Remove tag ${tag}`}
              onRemove={() => {
                onChange(tags.filter((present) => present !== tag));
              }}
            >
              {tag}
            </Chip>
          ))}
        </div>
      )}
    </div>
  );
}

/** `/create-order`: an order entered by hand, paid, invoiced or kept as a draft. */
export function CreateOrderScreen() {
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const routeDraftId = params.get('draft_id');
  const customerId = params.get('customer_id');
  const form = useCreateOrderForm();
  const draftId = useOpenDraftId();
  const seller = useAuthStore((state) => state.seller);
  const tillBranch = useTillBranch();
  const tillBranches = useTillBranches();

  const [saving, setSaving] = useState(false);
  const [alert, setAlert] = useState<Notice | null>(null);
  const [offerOffline, setOfferOffline] = useState(false);
  const [picker, setPicker] = useState<{ search: string } | null>(null);
  const [customOpen, setCustomOpen] = useState(false);
  const [dialogTarget, setDialogTarget] = useState<ProductDialogTarget | null>(null);
  const [cameraOpen, setCameraOpen] = useState(false);
  const [cameraStatus, setCameraStatus] = useState<string | null>(null);
  const [code, setCode] = useState('');
  const codeRef = useRef<HTMLInputElement>(null);
  const lookingUp = useRef(false);
  const statusTimer = useRef<TimerId | null>(null);
  const lastScan = useRef<LastScan | null>(null);

  const totals = useMemo(() => createOrderTotals(form), [form]);
  const location = orderLocation(form, tillBranch);
  const change = (patch: Partial<OrderForm>) => {
    updateCreateOrderForm((current) => ({ ...current, ...patch }));
  };
  const setLines = (update: (lines: readonly OrderLine[]) => OrderLine[]) => {
    updateCreateOrderForm((current) => ({ ...current, lines: update(current.lines) }));
  };

  useEffect(() => {
    void loadTillBranch();
    return () => {
      cancelTimer(statusTimer.current);
    };
  }, []);

  // A draft opens once per id; a failed load leaves the form empty.
  useEffect(() => {
    if (routeDraftId === null || !claimDraftLoad(routeDraftId)) return;
    orderAPI.get(routeDraftId).then(
      (answer) => {
        const draft = draftOfBody(answer.data);
        if (draft !== null) openDraftForm(routeDraftId, formFromDraft(draft));
      },
      () => undefined,
    );
  }, [routeDraftId]);

  useEffect(() => {
    if (customerId === null || !claimCustomerLoad(customerId)) return;
    customerAPI.get(customerId).then(
      (answer) => {
        const record = customerOfBody(answer.data);
        if (record === null) return;
        const chosen = fromCustomerRecord(record);
        updateCreateOrderForm((current) => ({
          ...current,
          customer: chosen.customer,
          address: chosen.address ?? current.address,
          taxPin: chosen.taxPin === '' ? current.taxPin : chosen.taxPin,
        }));
      },
      () => undefined,
    );
  }, [customerId]);

  /** An empty form; a completed draft's id leaves the route so it is not opened again. */
  const resetForm = () => {
    const completedDraft = draftId !== null || routeDraftId !== null;
    resetCreateOrder();
    if (completedDraft) void navigate('/create-order', { replace: true });
  };

  const showToast = (title: string, tone: 'success' | 'danger' = 'success') => {
    toast({ title, tone, duration: TOAST_MS });
  };

  /** A product added directly: its only variant, the dialog for several, else the product. */
  const addProduct = (product: Product) => {
    const variants = dialogVariants(product);
    if (variants.length > 1) {
      setDialogTarget({ kind: 'add', product });
      return;
    }
    const line = lineFromCart(lineFor(product, variants[0] ?? null));
    setLines((lines) => addOneUnit(lines, line));
  };

  const confirmDialogLines = (confirmed: readonly Parameters<typeof lineFromCart>[0][]) => {
    setLines((lines) => mergeLines(lines, confirmed.map(lineFromCart)));
    setDialogTarget(null);
  };

  const submitCode = async () => {
    const text = code.trim();
    if (text === '' || lookingUp.current) return;
    lookingUp.current = true;
    try {
      const found = await lookUpCode(text);
      if (found.length === 1 && found[0] !== undefined) {
        addProduct(found[0]);
        playScanTone(SCAN_TONE.foundHz);
      } else if (found.length > 1) {
        setPicker({ search: text });
      } else {
        setAlert({ title: 'Not found', message: `No product found for "${text}".` });
      }
    } catch {
      setAlert({ title: 'Error', message: 'Failed to look up barcode.' });
    } finally {
      lookingUp.current = false;
      setCode('');
      codeRef.current?.focus();
    }
  };

  const showCameraStatus = (status: string, ms: number) => {
    cancelTimer(statusTimer.current);
    setCameraStatus(status);
    statusTimer.current = startTimer(ms, () => {
      setCameraStatus(null);
    });
  };

  const cameraCode = async (scanned: string) => {
    const text = scanned.trim();
    // The last code is re-read each time while it is still held up to the camera; the
    // seeing still counts as "held", so the guard runs from the latest sighting.
    const at = now();
    const repeat = isRepeatScan(lastScan.current, text, at);
    lastScan.current = { code: text, at };
    if (repeat) return;
    try {
      const found = await lookUpCode(text);
      const only = found.length === 1 ? found[0] : undefined;
      if (only !== undefined) {
        addProduct(only);
        playScanTone(SCAN_TONE.foundHz);
        showCameraStatus(`✓ ${only.title}`, FOUND_STATUS_MS);
      } else if (found.length > 1) {
        setCameraOpen(false);
        setPicker({ search: text });
      } else {
        showCameraStatus(`✗ No product for "${text}"`, MISS_STATUS_MS);
      }
    } catch {
      showCameraStatus('✗ Lookup failed', MISS_STATUS_MS);
    }
  };

  const saveOffline = async () => {
    const sellerId = typeof seller?._id === 'string' ? seller._id : '';
    try {
      const result = await createOfflineOrder(
        offlineOrderInput(form, totals, location, sellerId, createOrderSnapshot().attemptId),
      );
      showToast(offlineSavedToast(result.orderNumber));
      const receipt = provisionalReceiptOrder(form, totals, result, nowIso());
      const html = renderOrder('receipt', receipt, seller);
      printHTML(wrapDocument([html], `Receipt ${result.orderNumber}`)).catch((error: unknown) => {
        console.warn('[orders] Provisional receipt failed to print', error);
      });
      resetForm();
    } catch (error) {
      showToast(failureText(error, 'Could not save offline sale'), 'danger');
    }
  };

  const complete = async (completion: Completion) => {
    if (form.lines.length === 0) {
      setAlert({ title: 'No items', message: 'Add at least one product or custom item.' });
      return;
    }
    if (completion === 'invoice' && (form.customer?.email.trim() ?? '') === '') {
      setAlert({
        title: 'Email required',
        message: 'Please add a customer email to send an invoice.',
      });
      return;
    }
    if (form.business && !isBusinessPin(form.taxPin)) {
      setAlert({ title: 'Invalid KRA PIN', message: INVALID_PIN_TEXT });
      return;
    }
    const offlineAllowed = canSellOffline({ buyerKraPin: normalisedPin(form.taxPin) });
    if (completion === 'paid' && isOffline()) {
      if (!offlineAllowed) {
        setAlert({ title: 'Error', message: B2B_OFFLINE_TEXT });
        return;
      }
      setSaving(true);
      await saveOffline();
      setSaving(false);
      return;
    }
    setSaving(true);
    try {
      const body = orderBody(form, totals, location, {
        kind: 'create',
        paymentDueLater: completion === 'invoice',
        clientUuid: createOrderSnapshot().attemptId,
        draftId,
      });
      const created = createdOrder((await orderAPI.create(body)).data);
      let invoiceFailure: string | null = null;
      if (completion === 'invoice') {
        try {
          await orderAPI.sendInvoice(created.id);
        } catch (error) {
          invoiceFailure = failureText(error, 'Something went wrong');
        }
      }
      showToast(completionToast(created.number, completion, invoiceFailure));
      // The draft is now an order: its id must not be completed again.
      resetForm();
    } catch (error) {
      if (isNetworkError(error) && completion === 'paid' && offlineAllowed) {
        setOfferOffline(true);
      } else {
        showToast(failureText(error, 'Something went wrong'), 'danger');
      }
    } finally {
      setSaving(false);
    }
  };

  const saveDraft = async () => {
    if (form.lines.length === 0) {
      setAlert({ title: 'No items', message: 'Add at least one product to save as draft.' });
      return;
    }
    setSaving(true);
    try {
      const body = orderBody(form, totals, location, { kind: 'draft' });
      if (draftId !== null) await orderAPI.updateDraft(draftId, body);
      else await orderAPI.create(body);
      // Kept on the backend now; reopening the draft loads it afresh.
      resetCreateOrder();
      setAlert({
        title: 'Saved',
        message: 'Order saved as draft.',
        onOk: () => {
          void navigate(-1);
        },
      });
    } catch (error) {
      setAlert({ title: 'Error', message: failureText(error, 'Something went wrong') });
    } finally {
      setSaving(false);
    }
  };

  const chooseCustomer = (chosen: ChosenCustomer) => {
    updateCreateOrderForm((current) => ({
      ...current,
      customer: chosen.customer,
      address: chosen.address ?? current.address,
      taxPin: chosen.taxPin === '' ? current.taxPin : chosen.taxPin,
    }));
  };

  const currency = (typeof seller?.currency === 'string' ? seller.currency : 'KES').toUpperCase();

  return (
    <ScreenPage width="full" className="co-screen">
      <PageHeader
        title="Create order"
        actions={
          <Button
            disabled={saving}
            onClick={() => {
              void saveDraft();
            }}
          >
            Save draft
          </Button>
        }
      />
      <div className="co-layout">
        <div className="co-main">
          <Card title="Products">
            <div className="co-stack">
              <form
                className="co-code"
                onSubmit={(event) => {
                  event.preventDefault();
                  void submitCode();
                }}
              >
                <TextField
                  ref={codeRef}
                  label="Barcode or SKU"
                  hideLabel
                  placeholder="Scan or type barcode / SKU..."
                  value={code}
                  onChange={(event) => {
                    setCode(event.target.value);
                  }}
                />
                <Button
                  icon={<ScanBarcode />}
                  onClick={() => {
                    setCameraOpen(true);
                  }}
                >
                  Scan
                </Button>
              </form>
              <div className="co-row co-row--buttons">
                <Button
                  icon={<Plus />}
                  onClick={() => {
                    setPicker({ search: '' });
                  }}
                >
                  Add product
                </Button>
                <Button
                  icon={<PackagePlus />}
                  onClick={() => {
                    setCustomOpen(true);
                  }}
                >
                  Add custom item
                </Button>
              </div>
              <OrderLines
                lines={form.lines}
                lineDiscounts={totals.lineDiscountCents}
                onChange={(line) => {
                  setLines((lines) =>
                    lines.map((present) => (present.key === line.key ? line : present)),
                  );
                }}
                onTypedQuantity={(key, text) => {
                  setLines((lines) => setLineQuantity(lines, key, text));
                }}
                onRemove={(key) => {
                  setLines((lines) => lines.filter((line) => line.key !== key));
                }}
              />
            </div>
          </Card>
          <PaymentCard
            form={form}
            totals={totals}
            saving={saving}
            onDiscount={(orderDiscount) => {
              change({ orderDiscount });
            }}
            onShipping={(shipping) => {
              change(
                shipping === null
                  ? { shipping: { kind: 'free' }, shippingOpen: false }
                  : { shipping, shippingOpen: true },
              );
            }}
            onDueLater={(paymentDueLater) => {
              change({ paymentDueLater });
            }}
            onSendInvoice={() => {
              void complete('invoice');
            }}
            onMarkPaid={() => {
              void complete('paid');
            }}
          />
        </div>
        <div className="co-side">
          <CustomerCard
            customer={form.customer}
            address={form.address}
            onChoose={chooseCustomer}
            onCustomerChange={(customer) => {
              change({ customer });
            }}
            onAddressChange={(address) => {
              change({ address });
            }}
            onRemove={() => {
              change({
                customer: null,
                address: EMPTY_FORM.address,
                business: false,
                taxPin: '',
              });
            }}
          />
          {form.customer !== null && (
            <Card title="Tax compliance">
              <div className="co-stack">
                <Checkbox
                  label="This is a business purchase (B2B)"
                  checked={form.business}
                  onCheckedChange={(business) => {
                    change({ business });
                  }}
                />
                {form.business && (
                  <p className="co-note">
                    Under the Finance Act 2026, a KRA PIN on the eTIMS receipt lets the buyer
                    expense this purchase and avoid the 30% non-deductible penalty.
                  </p>
                )}
                <TextField
                  label="BUYER KRA PIN"
                  maxLength={11}
                  placeholder={
                    form.business ? 'e.g. P051234567X (required)' : 'e.g. A123456789Z (optional)'
                  }
                  value={form.taxPin}
                  onChange={(event) => {
                    change({ taxPin: event.target.value.toUpperCase() });
                  }}
                />
              </div>
            </Card>
          )}
          {tillBranches.length >= 2 && (
            <Card title="Location">
              <div className="co-chips" role="group" aria-label="Locations">
                {tillBranches.map((branch) => (
                  <Chip
                    key={branch.id}
                    selected={location?.id === branch.id}
                    onSelectedChange={() => {
                      change(
                        location?.id === branch.id
                          ? { location: null, locationChosen: true }
                          : { location: branch, locationChosen: true },
                      );
                    }}
                  >
                    {branch.name}
                  </Chip>
                ))}
              </div>
            </Card>
          )}
          <Card title="Notes">
            <TextField
              label="Notes"
              hideLabel
              placeholder="Add a note..."
              value={form.notes}
              onChange={(event) => {
                change({ notes: event.target.value });
              }}
            />
          </Card>
          <Card title="Tags">
            <TagsField
              tags={form.tags}
              onChange={(tags) => {
                change({ tags });
              }}
            />
          </Card>
          <Card title="Market & currency">
            <div className="co-stack">
              <span>Kenya</span>
              <span>
                {currency}
                {currency === 'KES' ? ' — Kenyan Shilling' : ''}
              </span>
              <span className="co-muted">Set in Settings › General</span>
            </div>
          </Card>
        </div>
      </div>

      <ProductPickerDialog
        open={picker !== null}
        initialSearch={picker?.search ?? ''}
        onPick={(product) => {
          setDialogTarget({ kind: 'add', product });
        }}
        onClose={() => {
          setPicker(null);
        }}
      />
      <ProductDialog
        target={dialogTarget}
        onConfirm={confirmDialogLines}
        onRemove={() => {
          setDialogTarget(null);
        }}
        onClose={() => {
          setDialogTarget(null);
        }}
      />
      <CustomItemDialog
        open={customOpen}
        onAdd={(line) => {
          setLines((lines) => [...lines, line]);
          setCustomOpen(false);
        }}
        onClose={() => {
          setCustomOpen(false);
        }}
      />
      <CameraScanner
        open={cameraOpen}
        onOpenChange={setCameraOpen}
        onCode={cameraCode}
        keepScanning
        status={cameraStatus}
        title="Scan"
      />
      <NoticeDialog
        notice={alert}
        onClose={() => {
          setAlert(null);
        }}
      />
      <ConfirmDialog
        open={offerOffline}
        onOpenChange={setOfferOffline}
        title="Save offline?"
        message={<span className="co-prewrap">{OFFLINE_CONFIRM_TEXT}</span>}
        confirmLabel="Save offline"
        onConfirm={async () => {
          setSaving(true);
          await saveOffline();
          setSaving(false);
        }}
      />
    </ScreenPage>
  );
}

import { Banknote, CreditCard, Smartphone, WifiOff } from 'lucide-react';
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { Button, cx, Dialog, Switch, TextField } from '../../../ui';
import { useKioskActive } from '../../../core/frame/kioskState';
import { readLocal, writeLocal } from '../../../core/platform/localStore';
import { fullName, signedInPerson } from '../../../core/frame/storeIdentity';
import { useSeller, useStaff } from '../../../core/session/authStore';
import { useSyncStatus } from '../../../core/sync/useSyncStatus';
import { usePrinterStore } from '../../../printing/printerStore';
import { usePrintTemplatesStore } from '../../../printing/templates/printTemplatesStore';
import { fmtMoney } from '../fmtMoney';
import { currentTillBranch } from '../tillBranchStore';
import {
  setCharging,
  setPaymentInFlight,
  startNewSale,
  useCartDiscount,
  useCartLines,
  useCartNote,
  useCharging,
  useSaleCustomer,
} from '../tillStore';
import { CardPane } from './CardPane';
import { CashPane } from './CashPane';
import { cashBalance, typedCashCents } from './cashTender';
import { CompletedSalePage } from './CompletedSalePage';
import type { PaidSale } from './completedSale';
import { MpesaPromptPane } from './MpesaPromptPane';
import type { PosSaleRequest } from './posSaleBody';
import { recordCounterSale } from './saleRecording';
import type { SaleResult, Tender } from './saleResult';
import { ManualMpesaPane } from './ManualMpesaPane';
import { mpesaCodeState } from './mpesaCode';
import { mpesaTileCents, sellerTenderSettings, tenderAmounts } from './tenderAmounts';
import {
  businessPinState,
  LAST_METHOD_KEY,
  outsideTapCloses,
  preselectedTender,
  typedBusinessPin,
  typedPromoterCode,
} from './tenderRules';
import './PaymentSheet.css';

const PAYOUT_SETTINGS_PATH = '/settings/payments/payout';

function TenderTile({
  label,
  amountCents,
  icon,
  selected,
  onSelect,
}: {
  label: string;
  amountCents: number;
  icon: ReactNode;
  selected: boolean;
  onSelect: () => void;
}) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      className={cx('pos-pay__tile', selected && 'pos-pay__tile--selected')}
      onClick={onSelect}
    >
      <span className="pos-pay__tile-icon" aria-hidden="true">
        {icon}
      </span>
      <span className="pos-pay__tile-label">{label}</span>
      <span className="pos-pay__tile-amount">{fmtMoney(amountCents)}</span>
    </button>
  );
}

/** M-Pesa paid to the till or Pochi number while offline, recorded by the cashier. */
/** The charge button's sheet, mounted only while open so each opening starts afresh. */
function OpenPaymentSheet() {
  const navigate = useNavigate();
  const kiosk = useKioskActive();
  const seller = useSeller();
  const staff = useStaff();
  const lines = useCartLines();
  const customer = useSaleCustomer();
  const discount = useCartDiscount();
  const note = useCartNote();
  const { online, forcedOffline } = useSyncStatus();
  const offline = forcedOffline || !online;

  const settings = useMemo(() => sellerTenderSettings(seller), [seller]);
  const amounts = tenderAmounts(lines, discount, settings);

  const [tender, setTender] = useState<Tender | null>(() =>
    preselectedTender(readLocal(LAST_METHOD_KEY), kiosk),
  );
  const customerPin = customer?.kra_pin ?? '';
  // Offline a business sale cannot be validated, so a customer's PIN only pre-fills it.
  const [businessOn, setBusinessOn] = useState(customerPin !== '' && !offline);
  const [pinText, setPinText] = useState(() => typedBusinessPin(customerPin));
  const [promoterOn, setPromoterOn] = useState(false);
  const [promoterText, setPromoterText] = useState('');
  const [cashText, setCashText] = useState('');
  const [mpesaCodeText, setMpesaCodeText] = useState('');
  const [paneLocked, setPaneLocked] = useState(false);
  const [recording, setRecording] = useState(false);
  const recordingRef = useRef(false);
  const [error, setError] = useState<string | null>(null);
  const [pinRefused, setPinRefused] = useState(false);
  const [paid, setPaid] = useState<PaidSale | null>(null);
  const outsidePress = useRef(false);

  useEffect(() => {
    usePrinterStore.getState().hydrate();
  }, []);
  // Custom receipt templates, listed once while the backend can be reached: not once per
  // sale, and never while offline, where the request could only wait and take a connection.
  useEffect(() => {
    if (offline) return;
    usePrintTemplatesStore
      .getState()
      .ensureFetched()
      .catch(() => undefined);
  }, [offline]);

  // A shown result, a waiting prompt or a pending card payment holds off the kiosk's reset.
  const inFlight = paid !== null || paneLocked;
  useEffect(() => {
    setPaymentInFlight(inFlight);
  }, [inFlight]);
  useEffect(
    () => () => {
      setPaymentInFlight(false);
    },
    [],
  );

  // Only a press outside the sheet counts as a tap outside; Escape and the close button don't.
  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target;
      outsidePress.current = !(target instanceof Element && target.closest('.pos-pay') !== null);
    };
    const onKeyDown = () => {
      outsidePress.current = false;
    };
    document.addEventListener('pointerdown', onPointerDown, true);
    document.addEventListener('keydown', onKeyDown, true);
    return () => {
      document.removeEventListener('pointerdown', onPointerDown, true);
      document.removeEventListener('keydown', onKeyDown, true);
    };
  }, []);

  const pinState = businessPinState(businessOn, pinText);
  const promoterCode = promoterOn && promoterText.trim() !== '' ? promoterText.trim() : null;
  const request: PosSaleRequest = {
    lines,
    customer,
    discount,
    note,
    taxId: pinState.pin,
    promoterCode,
    branch: currentTillBranch(),
  };

  /** `cash`: what was handed over and back, for a cash sale. */
  const complete = (
    result: SaleResult,
    cash: { tenderedCents: number; changeCents: number } | null,
    recordedOffline: boolean,
  ) => {
    writeLocal(LAST_METHOD_KEY, result.tender);
    setPaid({
      result,
      lines,
      customer,
      subtotalCents: amounts.subtotalCents,
      discountCents: amounts.discountCents,
      note,
      tenderedCents: cash?.tenderedCents ?? null,
      changeCents: cash?.changeCents ?? null,
      cashier: fullName(signedInPerson(seller, staff)),
      offline: recordedOffline,
    });
  };

  // A refusal belongs to the tender it was given for.
  const chooseTender = (next: Tender | null) => {
    setTender(next);
    setError(null);
    setPinRefused(false);
  };

  const close = () => {
    // Closing on a paid sale must not leave its cart behind to be charged again.
    if (paid !== null) startNewSale();
    else setCharging(false);
  };

  const onOpenChange = (open: boolean) => {
    if (open) return;
    const locked = !outsideTapCloses({
      resultShown: paid !== null,
      paneLocked,
      cashText,
      pinText: businessOn ? pinText : '',
    });
    if (locked && outsidePress.current) return;
    close();
  };

  const typedCash = typedCashCents(cashText);
  const manualTender = tender === 'cash' || (tender === 'mpesa' && offline);
  const mpesaCode = mpesaCodeState(mpesaCodeText);
  const canConfirm =
    !recording &&
    pinState.ok &&
    (tender !== 'mpesa' || mpesaCode.ok) &&
    lines.length > 0 &&
    (tender === 'mpesa' || (typedCash !== null && typedCash >= amounts.netCents));

  /** `withoutPin`: the cashier chose to sell a refused business sale as an ordinary one. */
  const confirm = async ({ withoutPin = false } = {}) => {
    if (recordingRef.current || !canConfirm || (tender !== 'cash' && tender !== 'mpesa')) return;
    recordingRef.current = true;
    setRecording(true);
    setError(null);
    setPinRefused(false);
    if (withoutPin) setBusinessOn(false);
    const paymentMethod = tender;
    const outcome = await recordCounterSale({
      sale: {
        sellerId: seller?._id ?? '',
        lines,
        customer,
        discount,
        note,
        paymentMethod,
        mpesaReceipt: paymentMethod === 'mpesa' && mpesaCode.ok ? mpesaCode.code : null,
        branch: request.branch,
      },
      request: withoutPin ? { ...request, taxId: null } : request,
      offline,
      netShillings: amounts.netCents / 100,
    });
    recordingRef.current = false;
    setRecording(false);
    if (!outcome.ok) {
      setError(outcome.message);
      setPinRefused(outcome.pinRefused === true);
      return;
    }
    const cash =
      paymentMethod === 'cash' && typedCash !== null
        ? { tenderedCents: typedCash, changeCents: cashBalance(typedCash, amounts.netCents).cents }
        : null;
    complete(outcome.result, cash, offline);
  };

  const kioskOffline = kiosk && offline;
  const title = kiosk ? 'Pay' : 'Charge';

  let body: ReactNode;
  if (paid !== null) {
    body = <CompletedSalePage paid={paid} kiosk={kiosk} />;
  } else if (kioskOffline) {
    body = (
      <p className="pos-pay__staff" role="alert">
        <WifiOff aria-hidden="true" />
        Payments are unavailable right now — please call a staff member.
      </p>
    );
  } else {
    body = (
      <div className="pos-pay__layout">
        <div className="pos-pay__methods">
          {offline && (
            <p className="pos-pay__offline" role="status">
              <WifiOff aria-hidden="true" />
              Offline - the sale is saved on this device and syncs later.
            </p>
          )}
          <div className="pos-pay__tiles" role="radiogroup" aria-label="Payment method">
            {!kiosk && (
              <TenderTile
                label="Cash"
                amountCents={amounts.netCents}
                icon={<Banknote />}
                selected={tender === 'cash'}
                onSelect={() => {
                  chooseTender('cash');
                }}
              />
            )}
            <TenderTile
              label="M-Pesa"
              amountCents={mpesaTileCents(amounts, offline)}
              icon={<Smartphone />}
              selected={tender === 'mpesa'}
              onSelect={() => {
                chooseTender('mpesa');
              }}
            />
            <TenderTile
              label="Card"
              amountCents={amounts.cardTotalCents}
              icon={<CreditCard />}
              selected={tender === 'card'}
              onSelect={() => {
                chooseTender('card');
              }}
            />
          </div>
        </div>
        <div className="pos-pay__options">
          <div className="pos-pay__box">
            <Switch
              label={kiosk ? 'Buying for a business?' : 'Business sale (B2B)'}
              description={
                kiosk
                  ? "Add your company's KRA PIN so your eTIMS invoice counts for VAT and tax deductions."
                  : "Add the buyer's KRA PIN so their eTIMS invoice counts for VAT and tax deductions."
              }
              checked={businessOn}
              onCheckedChange={setBusinessOn}
            />
            {businessOn && (
              <>
                <TextField
                  label="KRA PIN"
                  placeholder="P051234567X"
                  autoComplete="off"
                  spellCheck={false}
                  value={pinText}
                  onChange={(event) => {
                    setPinText(typedBusinessPin(event.target.value));
                  }}
                  {...(pinState.showHint
                    ? { error: 'P or A + 9 digits + a letter, e.g. P051234567X' }
                    : {})}
                />
                {offline && (
                  <p className="pos-pay__box-note">
                    B2B sales need a live connection for KRA buyer-PIN validation.
                  </p>
                )}
              </>
            )}
          </div>
          <div className="pos-pay__box">
            <Switch
              label={kiosk ? 'Referred by someone?' : 'Promoter code'}
              description={
                kiosk
                  ? 'Enter the code of the person who referred you.'
                  : 'Customer mentioned a promoter/agent? Enter their code so they earn their commission.'
              }
              checked={promoterOn}
              onCheckedChange={setPromoterOn}
            />
            {promoterOn && (
              <TextField
                label="Promoter code"
                hideLabel
                autoComplete="off"
                spellCheck={false}
                value={promoterText}
                onChange={(event) => {
                  setPromoterText(typedPromoterCode(event.target.value));
                }}
              />
            )}
          </div>
        </div>
        <div className="pos-pay__tender">
          {tender === 'cash' && !kiosk && (
            <CashPane
              netCents={amounts.netCents}
              text={cashText}
              onTextChange={setCashText}
              disabled={recording}
            />
          )}
          {tender === 'mpesa' && offline && (
            <ManualMpesaPane code={mpesaCodeText} onCodeChange={setMpesaCodeText} />
          )}
          {tender === 'mpesa' && !offline && (
            <MpesaPromptPane
              request={request}
              amounts={amounts}
              kiosk={kiosk}
              canSend={pinState.ok}
              customerPhone={customer?.phone ?? ''}
              onPaid={(result) => {
                complete(result, null, false);
              }}
              onLockChange={setPaneLocked}
              onBack={() => {
                chooseTender(null);
              }}
            />
          )}
          {tender === 'card' && (
            <CardPane
              request={request}
              amounts={amounts}
              settings={settings}
              kiosk={kiosk}
              offline={offline}
              onPaid={(result) => {
                complete(result, null, false);
              }}
              onLockChange={setPaneLocked}
              onBack={() => {
                chooseTender(null);
              }}
              onSetUpPayouts={() => {
                setCharging(false);
                void navigate(PAYOUT_SETTINGS_PATH);
              }}
            />
          )}
        </div>
      </div>
    );
  }

  const footer =
    paid === null && !kioskOffline && manualTender && !(kiosk && tender === 'cash') ? (
      <div className="pos-pay__footer">
        {error !== null && (
          <p className="pos-pay__error" role="alert">
            {error}
          </p>
        )}
        {pinRefused && (
          <Button
            size="till"
            fullWidth
            disabled={recording}
            onClick={() => {
              void confirm({ withoutPin: true });
            }}
          >
            Sell without the PIN (ordinary receipt)
          </Button>
        )}
        <Button
          variant="primary"
          size="till"
          fullWidth
          disabled={!canConfirm}
          loading={recording}
          onClick={() => {
            void confirm();
          }}
        >
          {tender === 'cash' ? 'Confirm cash · ' : 'Record M-Pesa · '}
          {fmtMoney(amounts.netCents)}
        </Button>
      </div>
    ) : undefined;

  return (
    <Dialog
      open
      onOpenChange={onOpenChange}
      title={title}
      size="lg"
      className={cx('pos-pay', paid !== null && 'pos-pay--done')}
      {...(footer === undefined ? {} : { footer })}
    >
      {body}
    </Dialog>
  );
}

/**
 * The till's payment sheet: cash, M-Pesa and card tenders, the business-sale and promoter
 * boxes, recording the sale and the completed-sale page.
 */
export function PaymentSheet() {
  const charging = useCharging();
  return charging ? <OpenPaymentSheet /> : null;
}

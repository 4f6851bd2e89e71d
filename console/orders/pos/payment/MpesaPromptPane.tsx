import { Delete } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { posAPI } from '../../../core/api';
import { toCents } from '../../../core/money';
import { Button, cx, PhoneField } from '../../../ui';
import { fmtMoney } from '../fmtMoney';
import { FeeRows } from './FeeRows';
import { paidSaleResult, paymentOrderOf, requestFailureText, type PaymentOrder } from './paidSale';
import {
  usePaymentInFlightHold,
  usePaymentWait,
  useDismissLock,
  useLatest,
  useSecondsClock,
} from './paymentPaneHooks';
import {
  countdownText,
  MPESA_PROMPT_WINDOW_MS,
  readPaymentAnswer,
  type PaymentAnswer,
  type PaymentWaitEnd,
} from './paymentPoll';
import { posSaleFields, type PosSaleRequest } from './posSaleBody';
import { forgetPromptOrder, rememberedPromptOrder, rememberPromptOrder } from './promptOrderMemory';
import { padDigitsOf, padDisplay, padErase, padPress, phoneReadyForPrompt } from './phonePad';
import type { SaleResult } from './saleResult';
import type { TenderAmounts } from './tenderAmounts';
import './paymentPanes.css';

export interface MpesaPromptPaneProps {
  request: PosSaleRequest;
  amounts: TenderAmounts;
  kiosk: boolean;
  /** The business PIN box is off, or holds a valid PIN. */
  canSend: boolean;
  /** Pre-fills the phone field when it is empty. */
  customerPhone: string;
  onPaid: (result: SaleResult) => void;
  /** The sheet may not be dismissed by a tap outside while this is true. */
  onLockChange: (locked: boolean) => void;
  /** "Back to payment methods". */
  onBack: () => void;
}

const SEND_FAILED = 'Could not send the M-Pesa prompt';
const PROMPT_FAILED = 'The customer cancelled or the prompt failed.';
const NO_CONFIRMATION =
  'No confirmation received. The customer may have missed the prompt - send it again.';
const CANCELLED_AT_TILL = 'Prompt cancelled at the till.';

type View = 'entry' | 'waiting' | 'failed';

const PAD_KEYS = ['1', '2', '3', '4', '5', '6', '7', '8', '9'] as const;

/** The kiosk's on-screen pad: the customer taps their number in. */
function PhonePad({ digits, onChange }: { digits: string; onChange: (digits: string) => void }) {
  return (
    <div className="pay-pane__phone">
      <p className="pay-pane__label" id="pay-pane-pad-label">
        YOUR M-PESA PHONE
      </p>
      <p
        className={cx('pay-pane__pad-display', digits === '' && 'pay-pane__pad-display--empty')}
        aria-labelledby="pay-pane-pad-label"
        aria-live="polite"
      >
        {padDisplay(digits)}
      </p>
      <div className="pay-pane__pad">
        {PAD_KEYS.map((key) => (
          <Button
            key={key}
            size="till"
            onClick={() => {
              onChange(padPress(digits, key));
            }}
          >
            {key}
          </Button>
        ))}
        <span />
        <Button
          size="till"
          onClick={() => {
            onChange(padPress(digits, '0'));
          }}
        >
          0
        </Button>
        <Button
          size="till"
          variant="ghost"
          aria-label="Delete"
          icon={<Delete aria-hidden="true" />}
          disabled={digits === ''}
          onClick={() => {
            onChange(padErase(digits));
          }}
        />
      </div>
    </div>
  );
}

/** The M-Pesa prompt sent to the customer's phone through the backend. */
export function MpesaPromptPane({
  request,
  amounts,
  kiosk,
  canSend,
  customerPhone,
  onPaid,
  onLockChange,
  onBack,
}: MpesaPromptPaneProps) {
  const [view, setView] = useState<View>('entry');
  const [sending, setSending] = useState(false);
  const [phone, setPhone] = useState(() => (kiosk ? padDigitsOf(customerPhone) : customerPhone));
  const [order, setOrder] = useState(() => rememberedPromptOrder(request));
  const [sentTo, setSentTo] = useState('');
  const [reason, setReason] = useState('');
  const [sendError, setSendError] = useState<string | null>(null);

  const wait = usePaymentWait();
  const { hold, handOver } = usePaymentInFlightHold();
  const nowMs = useSecondsClock(view === 'waiting');
  const latest = useLatest({ onPaid, mpesaTotalCents: amounts.mpesaTotalCents });
  useDismissLock(sending || view !== 'entry' || phone.trim() !== '', onLockChange);

  // An answer that lands after the sheet has closed must not start a wait nobody sees.
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const fail = (text: string) => {
    hold(false);
    setReason(text);
    setView('failed');
  };

  const complete = (answer: PaymentAnswer, known: PaymentOrder | null) => {
    // The result the sheet shows next keeps the payment in flight.
    handOver();
    forgetPromptOrder();
    latest.current.onPaid(paidSaleResult(answer, known, 'mpesa', latest.current.mpesaTotalCents));
  };

  const waitEnded = (end: PaymentWaitEnd, known: PaymentOrder) => {
    if (end.kind === 'paid') complete(end.answer, known);
    else if (end.kind === 'failed') fail(end.reason ?? PROMPT_FAILED);
    else fail(NO_CONFIRMATION);
  };

  const shownPhone = kiosk ? padDisplay(phone) : phone.trim();
  const ready = canSend && !sending && phoneReadyForPrompt(phone);

  const send = async () => {
    if (!ready) return;
    setSending(true);
    setSendError(null);
    hold(true);
    try {
      // A prompt already sent for this cart is sent again for the same order, so the
      // customer is never charged for two orders of one sale.
      const reply =
        order === null
          ? await posAPI.checkout({ ...posSaleFields(request), phone })
          : await posAPI.retryStk(order.orderId, phone);
      if (!alive.current) return;
      const answer = readPaymentAnswer(reply.data);
      if (answer.status === 'paid') {
        complete(answer, order);
        return;
      }
      const next = paymentOrderOf(answer) ?? order;
      if (next === null) throw new Error(SEND_FAILED);
      setOrder(next);
      rememberPromptOrder(request, next);
      setSentTo(shownPhone);
      setSending(false);
      setView('waiting');
      wait.start(next.orderId, MPESA_PROMPT_WINDOW_MS, (end) => {
        waitEnded(end, next);
      });
    } catch (error) {
      if (!alive.current) return;
      hold(false);
      setSending(false);
      setSendError(requestFailureText(error, SEND_FAILED));
    }
  };

  const phoneInput = kiosk ? (
    <PhonePad digits={phone} onChange={setPhone} />
  ) : (
    <PhoneField
      label="CUSTOMER PHONE"
      size="till"
      value={phone}
      onChange={(text) => {
        setPhone(text);
      }}
      disabled={sending}
    />
  );

  const errorNote =
    sendError === null ? null : (
      <p className="pay-pane__error" role="alert">
        {sendError}
      </p>
    );

  /** The button that sends the prompt, first time or again. */
  const sendButton = (label: ReactNode) => (
    <Button
      size="till"
      variant="primary"
      fullWidth
      disabled={!ready && !sending}
      loading={sending}
      onClick={() => void send()}
    >
      {label}
    </Button>
  );

  if (view === 'waiting') {
    const knownAmount = order?.amount ?? null;
    const amountCents = knownAmount === null ? amounts.mpesaTotalCents : toCents(knownAmount);
    return (
      <div className="pay-pane">
        <div className="pay-pane__status" role="status">
          <p className="pay-pane__title">Prompt sent to {sentTo}</p>
          <p className="pay-pane__text">
            {kiosk
              ? 'Enter your M-Pesa PIN on your phone to complete the payment.'
              : 'Ask the customer to enter their M-Pesa PIN.'}
          </p>
          <p className="pay-pane__amount">
            {fmtMoney(amountCents)} · {order?.orderNumber ?? ''}
          </p>
          <p className="pay-pane__countdown">
            {wait.deadline === null ? '' : countdownText(wait.deadline, nowMs)}
          </p>
        </div>
        <Button
          size="till"
          fullWidth
          onClick={() => {
            wait.stop();
            fail(CANCELLED_AT_TILL);
          }}
        >
          Cancel
        </Button>
      </div>
    );
  }

  if (view === 'failed') {
    return (
      <div className="pay-pane">
        <div className="pay-pane__status" role="alert">
          <p className="pay-pane__failed-title">Not confirmed</p>
          <p className="pay-pane__text">{reason}</p>
        </div>
        {phoneInput}
        {errorNote}
        <div className="pay-pane__actions">
          {sendButton('Send again')}
          <Button size="till" fullWidth disabled={sending} onClick={onBack}>
            Back to payment methods
          </Button>
        </div>
      </div>
    );
  }

  return (
    <div className="pay-pane">
      {phoneInput}
      <FeeRows
        netCents={amounts.netCents}
        feeLabel="M-Pesa fee (1.5%)"
        feeCents={amounts.mpesaFeeCents}
        totalCents={amounts.mpesaTotalCents}
      />
      {errorNote}
      {sendButton(`Send prompt · ${fmtMoney(amounts.mpesaTotalCents)}`)}
      <p className="pay-pane__hint">
        {kiosk
          ? 'Enter your M-Pesa number, then confirm the prompt on your phone.'
          : 'The sale is recorded automatically the moment M-Pesa confirms the payment - nothing to record by hand.'}
      </p>
    </div>
  );
}

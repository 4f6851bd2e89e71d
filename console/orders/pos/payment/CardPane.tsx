import { Share2 } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { encode } from 'uqr';
import { posAPI } from '../../../core/api';
import { toCents } from '../../../core/money';
import { Button, Spinner, toast } from '../../../ui';
import { fmtMoney } from '../fmtMoney';
import { FeeRows } from './FeeRows';
import { paidSaleResult, paymentOrderOf, requestFailureText, type PaymentOrder } from './paidSale';
import {
  useDismissLock,
  useLatest,
  usePaymentInFlightHold,
  usePaymentWait,
} from './paymentPaneHooks';
import {
  CARD_PAYMENT_WINDOW_MS,
  readPaymentAnswer,
  type PaymentAnswer,
  type PaymentWaitEnd,
} from './paymentPoll';
import { posSaleFields, type PosSaleRequest } from './posSaleBody';
import type { SaleResult } from './saleResult';
import { feeRatePercent, type SellerTenderSettings, type TenderAmounts } from './tenderAmounts';
import './paymentPanes.css';

export interface CardPaneProps {
  request: PosSaleRequest;
  amounts: TenderAmounts;
  settings: SellerTenderSettings;
  kiosk: boolean;
  offline: boolean;
  onPaid: (result: SaleResult) => void;
  onLockChange: (locked: boolean) => void;
  /** "Cancel and pick another method". */
  onBack: () => void;
  /** "Set up payouts": the sheet closes and the payout settings open. */
  onSetUpPayouts: () => void;
}

const START_FAILED = 'Could not start the card payment';
const NO_SCAN_URL = 'Card checkout did not return a scan URL. Try again.';
const DECLINED = 'The card charge was declined.';
const NO_CONFIRMATION =
  'No confirmation received. Ask the customer to try again or pick another payment method.';

/** The QR code's width and height on screen. */
const QR_SIZE_PX = 220;

/** The dark modules of `content` as one SVG path (one-module margin), or null when it will not fit. */
function qrModules(content: string): { size: number; path: string } | null {
  try {
    const { size, data } = encode(content, { ecc: 'M', border: 1 });
    let path = '';
    data.forEach((row, y) => {
      row.forEach((dark, x) => {
        if (dark) path += `M${x} ${y}h1v1h-1z`;
      });
    });
    return { size, path };
  } catch (error) {
    console.warn('[till] payment QR code could not be drawn', error);
    return null;
  }
}

/** The scan-to-pay code; the address itself when no code can be drawn. */
function PaymentQr({ url }: { url: string }) {
  const code = qrModules(url);
  if (code === null) return <p className="pay-pane__url">{url}</p>;
  return (
    <div className="pay-pane__qr">
      <svg
        className="pay-pane__qr-code"
        viewBox={`0 0 ${code.size} ${code.size}`}
        width={QR_SIZE_PX}
        height={QR_SIZE_PX}
        shapeRendering="crispEdges"
        role="img"
        aria-label="QR code"
        data-url={url}
      >
        <rect width={code.size} height={code.size} fill="#fff" />
        <path d={code.path} fill="#000" />
      </svg>
    </div>
  );
}

/** The system share sheet with the link; without one, the link is copied instead. */
async function sharePaymentLink(url: string): Promise<void> {
  if (typeof navigator.share === 'function') {
    try {
      await navigator.share({ url });
      return;
    } catch (error) {
      // Closing the share sheet is the cashier's choice, not a failure.
      if (error instanceof DOMException && error.name === 'AbortError') return;
    }
  }
  try {
    await navigator.clipboard.writeText(url);
    toast({ title: 'Link copied', tone: 'success' });
  } catch {
    window.open(url, '_blank', 'noopener');
  }
}

interface Checkout {
  url: string;
  order: PaymentOrder | null;
}

/** A card payment by QR code through the backend's checkout page. */
export function CardPane({
  request,
  amounts,
  settings,
  kiosk,
  offline,
  onPaid,
  onLockChange,
  onBack,
  onSetUpPayouts,
}: CardPaneProps) {
  const [generating, setGenerating] = useState(false);
  const [checkout, setCheckout] = useState<Checkout | null>(null);
  const [error, setError] = useState<string | null>(null);

  const wait = usePaymentWait();
  const { hold, handOver } = usePaymentInFlightHold();
  const latest = useLatest({ onPaid, cardTotalCents: amounts.cardTotalCents });
  useDismissLock(generating || checkout !== null, onLockChange);

  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  if (offline) {
    return (
      <div className="pay-pane">
        <p className="pay-pane__notice">
          Card payments need a connection - the scan-to-pay checkout cannot start while the till is
          offline. Take cash or M-Pesa instead.
        </p>
      </div>
    );
  }

  if (!settings.splitPayments) {
    return (
      <div className="pay-pane">
        {kiosk ? (
          <p className="pay-pane__notice">
            Card payments aren&apos;t available at this kiosk. Please pay with M-Pesa or call a
            staff member.
          </p>
        ) : (
          <>
            <p className="pay-pane__notice">
              Card payments unlock once payouts are set up. Connect your M-Pesa or bank account and
              every card sale settles straight to you - no card machine needed, the customer just
              scans a QR.
            </p>
            <Button size="till" variant="primary" fullWidth onClick={onSetUpPayouts}>
              Set up payouts
            </Button>
          </>
        )}
      </div>
    );
  }

  const complete = (answer: PaymentAnswer, order: PaymentOrder | null) => {
    // The result the sheet shows next keeps the payment in flight.
    handOver();
    latest.current.onPaid(paidSaleResult(answer, order, 'card', latest.current.cardTotalCents));
  };

  const stopWithError = (text: string) => {
    hold(false);
    setCheckout(null);
    setError(text);
  };

  const waitEnded = (end: PaymentWaitEnd, order: PaymentOrder | null) => {
    if (end.kind === 'paid') complete(end.answer, order);
    else if (end.kind === 'failed') stopWithError(end.reason ?? DECLINED);
    else stopWithError(NO_CONFIRMATION);
  };

  const generate = async () => {
    if (generating) return;
    setGenerating(true);
    setError(null);
    hold(true);
    try {
      const reply = await posAPI.checkout({ ...posSaleFields(request), method: 'card' });
      if (!alive.current) return;
      const answer = readPaymentAnswer(reply.data);
      setGenerating(false);
      if (answer.status === 'paid') {
        complete(answer, paymentOrderOf(answer));
        return;
      }
      const order = paymentOrderOf(answer);
      if (answer.authorizationUrl === null || order === null) {
        stopWithError(NO_SCAN_URL);
        return;
      }
      setCheckout({ url: answer.authorizationUrl, order });
      wait.start(order.orderId, CARD_PAYMENT_WINDOW_MS, (end) => {
        waitEnded(end, order);
      });
    } catch (failure) {
      if (!alive.current) return;
      setGenerating(false);
      stopWithError(requestFailureText(failure, START_FAILED));
    }
  };

  const cancel = () => {
    wait.stop();
    hold(false);
    setCheckout(null);
    onBack();
  };

  if (checkout !== null) {
    const knownAmount = checkout.order?.amount ?? null;
    const amount = fmtMoney(knownAmount === null ? amounts.cardTotalCents : toCents(knownAmount));
    return (
      <div className="pay-pane">
        <p className="pay-pane__title">Scan to pay by card</p>
        <p className="pay-pane__text">
          {kiosk
            ? `Scan this code with your phone camera and pay ${amount}. Powered by Paystack.`
            : `Ask the customer to scan this code and pay ${amount} on their phone. Powered by Paystack.`}
        </p>
        <PaymentQr url={checkout.url} />
        <div className="pay-pane__status">
          <Spinner size="sm" label="Waiting for the card payment" />
        </div>
        <div className="pay-pane__actions">
          {!kiosk && (
            <Button
              size="till"
              fullWidth
              icon={<Share2 aria-hidden="true" />}
              onClick={() => void sharePaymentLink(checkout.url)}
            >
              Share payment link
            </Button>
          )}
          <Button size="till" variant="ghost" fullWidth onClick={cancel}>
            Cancel and pick another method
          </Button>
        </div>
      </div>
    );
  }

  return (
    <div className="pay-pane">
      <p className="pay-pane__text">
        {kiosk
          ? 'Pay by card from your phone. Tap the button to get a QR code for this sale, then scan it with your camera and pay.'
          : 'Charge the buyer by card via Paystack. We generate a QR for this exact sale - the customer scans it and pays on their phone.'}
      </p>
      <FeeRows
        netCents={amounts.netCents}
        feeLabel={`Card fee (${feeRatePercent(amounts.cardRate)}%)`}
        feeCents={amounts.cardFeeCents}
        totalCents={amounts.cardTotalCents}
      />
      {error !== null && (
        <p className="pay-pane__error" role="alert">
          {error}
        </p>
      )}
      <Button
        size="till"
        variant="primary"
        fullWidth
        loading={generating}
        onClick={() => void generate()}
      >
        Generate QR · {fmtMoney(amounts.cardTotalCents)}
      </Button>
    </div>
  );
}

import { ShoppingCart, UserRound, X } from 'lucide-react';
import { memo, useEffect, useMemo, useState } from 'react';
import { Button, EmptyState, IconButton, TextField } from '../../ui';
import { toCents } from '../../core/money';
import { useSeller } from '../../core/session/authStore';
import { ProductPicture } from './ProductGrid';
import { cartTotals, lineTotalCents } from './cartTotals';
import { discountFromText, discountText, type DiscountMode } from './discountInput';
import { fmtMoney } from './fmtMoney';
import {
  attachCustomer,
  clearCart,
  openProductDialog,
  setCharging,
  setCustomerPickerOpen,
  setDiscount,
  setNote,
  useCartDiscount,
  useCartLines,
  useCartNote,
  useSaleCustomer,
} from './tillStore';
import type { Product } from '../../catalogue/productRecord';
import type { CartLine } from './cart';
import { afterNextPaint } from './idleWork';
import { useKioskActive } from '../../core/frame/kioskState';
import { useSyncStatus } from '../../core/sync/useSyncStatus';
import { PromoCode } from './promo/PromoCode';
import { feeRatePercent, sellerTenderSettings, tenderPrices } from './payment/tenderAmounts';

function discountRowLabel(discount: ReturnType<typeof useCartDiscount>): string {
  if (discount.mode === 'percent') return `Discount · ${discount.value}%`;
  if (discount.mode === 'voucher') return `Code · ${discount.code}`;
  return 'Discount';
}

function DiscountField() {
  const discount = useCartDiscount();
  const mode: DiscountMode = discount.mode === 'percent' ? 'percent' : 'amount';
  const [text, setText] = useState('');
  const switchTo = (next: DiscountMode) => {
    if (next === mode) return;
    setText('');
    setDiscount({ mode: next, value: 0 });
  };
  return (
    <div className="pos-cart__discount">
      <TextField
        label={mode === 'percent' ? 'DISCOUNT (%)' : 'DISCOUNT (KES)'}
        size="till"
        inputMode="decimal"
        placeholder="0"
        value={text}
        onChange={(event) => {
          const kept = discountText(event.target.value);
          setText(kept);
          setDiscount(discountFromText(kept, mode));
        }}
      />
      <div className="pos-segmented" role="group" aria-label="Discount unit">
        {(['amount', 'percent'] as const).map((option) => (
          <button
            key={option}
            type="button"
            className="pos-segmented__option"
            aria-pressed={mode === option}
            onClick={() => {
              switchTo(option);
            }}
          >
            {option === 'amount' ? 'KES' : '%'}
          </button>
        ))}
      </div>
    </div>
  );
}

/**
 * One cart line. Memoised: a scan changes one line (or adds one) and hands the others
 * back as they were, so a long cart redraws the line that changed, not every line.
 */
const CartLineItem = memo(function CartLineItem({
  line,
  products,
}: {
  line: CartLine;
  products: ReadonlyMap<string, Product>;
}) {
  return (
    <li>
      <button
        type="button"
        className="pos-line"
        onClick={() => {
          const product = products.get(line.product_id);
          if (product !== undefined) openProductDialog({ kind: 'edit', product, line });
        }}
      >
        <ProductPicture url={line.image} className="pos-line__image" />
        <span className="pos-line__body">
          <span className="pos-line__title">{line.title}</span>
          <span className="pos-line__detail">
            {line.variant_name !== '' ? `${line.variant_name} · ` : ''}
            {fmtMoney(toCents(line.price))} × {line.quantity}
          </span>
        </span>
        <span className="pos-line__total">{fmtMoney(lineTotalCents(line))}</span>
      </button>
    </li>
  );
});

/** Lines drawn when the cart first shows; the rest follow a frame later (see CartPanel). */
export const FIRST_CART_LINES = 40;

/** The cart: lines, customer, discount, note, totals and the charge button. */
export function CartPanel({ products }: { products: ReadonlyMap<string, Product> }) {
  const lines = useCartLines();
  // A long cart kept from before opens with the lines at its top, which fill the view, and
  // draws the others just after that first frame: the till opens as fast with 200 lines
  // as with 20. From then on every line is drawn, so a scan's line is never held back.
  const [allShown, setAllShown] = useState(lines.length <= FIRST_CART_LINES);
  useEffect(() => {
    if (allShown) return;
    let live = true;
    afterNextPaint(() => {
      if (live) setAllShown(true);
    });
    return () => {
      live = false;
    };
  }, [allShown]);
  const shownLines = allShown ? lines : lines.slice(0, FIRST_CART_LINES);
  const discount = useCartDiscount();
  const note = useCartNote();
  const customer = useSaleCustomer();
  const seller = useSeller();
  const totals = cartTotals(lines, discount);
  // A kiosk customer sees no staff controls; promo codes need the backend to price them.
  const kiosk = useKioskActive();
  const { online, forcedOffline } = useSyncStatus();
  const promoOffered = kiosk && online && !forcedOffline;
  // The preview prices each tender by the payment sheet's own rule, so the two agree.
  const settings = useMemo(() => sellerTenderSettings(seller), [seller]);
  const prices = tenderPrices(totals.totalCents, settings);
  const previewShown = prices.mpesaFeeCents > 0 || prices.cardFeeCents > 0;

  return (
    <section className="pos-cart" aria-label="Cart">
      <header className="pos-cart__header">
        <h2 className="pos-cart__title">
          {kiosk ? 'My Order' : 'Cart'}
          {totals.itemCount > 0 ? ` · ${totals.itemCount}` : ''}
        </h2>
        <Button variant="ghost" size="lg" onClick={clearCart} disabled={lines.length === 0}>
          Clear
        </Button>
      </header>

      <div className="pos-cart__scroll">
        {lines.length === 0 ? (
          <EmptyState
            size="compact"
            icon={<ShoppingCart />}
            title="Tap a product to add it to the cart"
          />
        ) : (
          <ul className="pos-cart__lines" aria-label="Cart lines">
            {shownLines.map((line) => (
              <CartLineItem key={line.key} line={line} products={products} />
            ))}
          </ul>
        )}

        {!kiosk && (
          <div className="pos-cart__customer">
            <button
              type="button"
              className="pos-cart__customer-pick"
              onClick={() => {
                setCustomerPickerOpen(true);
              }}
            >
              <UserRound aria-hidden="true" />
              <span>{customer?.name ?? 'Walk-in customer'}</span>
            </button>
            {customer !== null && (
              <IconButton
                size="lg"
                aria-label="Remove customer"
                icon={<X />}
                onClick={() => {
                  attachCustomer(null);
                }}
              />
            )}
          </div>
        )}

        {!kiosk && (
          <>
            <DiscountField />
            <TextField
              label="NOTE"
              size="till"
              placeholder="Optional"
              value={note}
              onChange={(event) => {
                setNote(event.target.value);
              }}
            />
          </>
        )}
        {promoOffered && <PromoCode />}
      </div>

      <footer className="pos-cart__footer">
        <dl className="pos-totals">
          {totals.discountCents > 0 && (
            <>
              <div className="pos-totals__row">
                <dt>Subtotal</dt>
                <dd>{fmtMoney(totals.subtotalCents)}</dd>
              </div>
              <div className="pos-totals__row">
                <dt>{discountRowLabel(discount)}</dt>
                <dd>− {fmtMoney(totals.discountCents)}</dd>
              </div>
            </>
          )}
          <div className="pos-totals__row pos-totals__row--total">
            <dt>Total</dt>
            <dd>{fmtMoney(totals.totalCents)}</dd>
          </div>
          {previewShown && !kiosk && (
            <div className="pos-totals__preview">
              <div className="pos-totals__row">
                <dt>Cash</dt>
                <dd>{fmtMoney(totals.totalCents)}</dd>
              </div>
              <div className="pos-totals__row">
                <dt>{prices.mpesaFeeCents > 0 ? 'M-Pesa · incl. 1.5% fee' : 'M-Pesa'}</dt>
                <dd>{fmtMoney(prices.mpesaTotalCents)}</dd>
              </div>
              <div className="pos-totals__row">
                <dt>
                  {prices.cardFeeCents > 0
                    ? `Card · incl. ${feeRatePercent(prices.cardRate)}% fee`
                    : 'Card'}
                </dt>
                <dd>{fmtMoney(prices.cardTotalCents)}</dd>
              </div>
            </div>
          )}
        </dl>
        <p className="pos-cart__vat">VAT included where applicable</p>
        <Button
          variant="primary"
          size="till"
          fullWidth
          disabled={lines.length === 0}
          onClick={() => {
            setCharging(true);
          }}
        >
          {`${kiosk ? 'PAY' : 'CHARGE'}${totals.totalCents > 0 ? `  ${fmtMoney(totals.totalCents)}` : ''}`}
        </Button>
      </footer>
    </section>
  );
}

import { LogOut, MapPin, ReceiptText, ShoppingCart, Store, Users } from 'lucide-react';
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { useNavigate } from 'react-router';
import { Button, Chip, cx, Drawer, SearchField } from '../../ui';
import type { Product } from '../../catalogue/productRecord';
import { useSyncStatus } from '../../core/sync/useSyncStatus';
import { useSyncedTable } from '../../core/tables/useSyncedTable';
import { AddDialog } from './AddDialog';
import { BranchDialog } from './BranchDialog';
import { CartPanel } from './CartPanel';
import { cartTotals } from './cartTotals';
import { PaymentSheet } from './payment/PaymentSheet';
import { CustomerPicker, CustomersTab } from './CustomerPicker';
import { prepareCodeIndex, resolveScan, type ScanOutcome } from './findByCode';
import { fmtMoney } from './fmtMoney';
import { keepOpenCart, readOpenCart } from './openCart';
import { ProductGrid } from './ProductGrid';
import { RecentSales } from './RecentSales';
import { scanToast } from './scanFeedback';
import { ScanToast } from './ScanToast';
import { UnsyncedSales } from './UnsyncedSales';
import { showScanToast } from './scanToastStore';
import { playScanTone, prepareScanTone } from './scanTone';
import {
  addScanned,
  openProductDialog,
  dropScannedText,
  openCartOf,
  openTill,
  setTillSearch,
  useTillSearch,
  useTillStore,
  setBranchPickerOpen,
  useBranchPickerOpen,
  showTab,
  useCartDiscount,
  useCartLines,
  useScanningAllowed,
  useTillTab,
  type TillTab,
} from './tillStore';
import { gridProducts, prepareGrid } from './tillView';
import { afterNextPaint, whenIdle } from './idleWork';
import { productsById, tillProducts } from './tillProducts';
import { useBarcodeScanner } from './useBarcodeScanner';
import { useWideTill } from './useWideTill';
import { CameraScanDialog } from './camera/CameraScanDialog';
import { ScanBarcodeButton } from './camera/ScanBarcodeButton';
import { useKioskActive } from '../../core/frame/kioskState';
import { loadTillCollections, useTillCollections } from './tillCollectionsStore';
import { loadTillBranch, useTillBranches } from './tillBranchStore';
import { useSeller } from '../../core/session/authStore';
import { MonitorSmartphone } from 'lucide-react';
import { KioskHeader } from './kiosk/KioskHeader';
import { KioskPinDialog, type KioskPinFlow } from './kiosk/KioskPinDialog';
import { useKioskColors, useKioskIdleReset } from './kiosk/useKioskTill';
import { useVoucherRecheck } from './promo/useVoucherRecheck';
import './PosScreen.css';

/** The closing animation plays this long before the till leaves. */
const EXIT_DELAY_MS = 300;

function useItemCount(): number {
  const lines = useCartLines();
  const discount = useCartDiscount();
  return cartTotals(lines, discount).itemCount;
}

/** Where the till stands: forced offline, online or offline. */
function StatusDot() {
  const { online, forcedOffline } = useSyncStatus();
  const [tone, label] = forcedOffline
    ? (['forced', 'Forced offline'] as const)
    : online
      ? (['online', 'Online'] as const)
      : (['offline', 'Offline'] as const);
  return (
    <span className={cx('pos-status', `pos-status--${tone}`)} role="status" title={label}>
      <span className="pos-status__dot" aria-hidden="true" />
      <span className="pos-status__label">{label}</span>
    </span>
  );
}

function NavButton({
  label,
  icon,
  active = false,
  badge,
  onClick,
}: {
  label: string;
  icon: ReactNode;
  active?: boolean;
  badge?: number;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      className={cx('pos-nav__item', active && 'pos-nav__item--active')}
      aria-current={active ? 'page' : undefined}
      onClick={onClick}
    >
      <span className="pos-nav__icon" aria-hidden="true">
        {icon}
        {badge !== undefined && badge > 0 && <span className="pos-nav__badge">{badge}</span>}
      </span>
      <span className="pos-nav__label">{label}</span>
    </button>
  );
}

function TillNav({
  wide,
  onExit,
  onKiosk,
}: {
  wide: boolean;
  onExit: () => void;
  onKiosk: () => void;
}) {
  const tab = useTillTab();
  const itemCount = useItemCount();
  const branchCount = useTillBranches().length;
  const branchOpen = useBranchPickerOpen();
  const tabs: { value: TillTab; label: string; icon: ReactNode; badge?: number }[] = [
    { value: 'sell', label: 'Sell', icon: <ShoppingCart />, badge: itemCount },
    { value: 'orders', label: 'Orders', icon: <ReceiptText /> },
    { value: 'customers', label: 'Customers', icon: <Users /> },
  ];
  return (
    <nav className={cx('pos-nav', wide ? 'pos-nav--rail' : 'pos-nav--bar')} aria-label="Till">
      {wide && (
        <span className="pos-nav__brand" aria-hidden="true">
          <Store />
        </span>
      )}
      {tabs.map((entry) => (
        <NavButton
          key={entry.value}
          label={entry.label}
          icon={entry.icon}
          active={tab === entry.value}
          {...(entry.badge === undefined ? {} : { badge: entry.badge })}
          onClick={() => {
            showTab(entry.value);
          }}
        />
      ))}
      {branchCount >= 2 && (
        <NavButton
          label="Branch"
          icon={<MapPin />}
          onClick={() => {
            setBranchPickerOpen(true);
          }}
        />
      )}
      <BranchDialog open={branchOpen} onOpenChange={setBranchPickerOpen} />
      <NavButton label="Kiosk" icon={<MonitorSmartphone />} onClick={onKiosk} />
      <span className="pos-nav__spacer" />
      {wide && <StatusDot />}
      <NavButton label="Exit" icon={<LogOut />} onClick={onExit} />
    </nav>
  );
}

/** What handling a code scanned or typed at the till did. */
type CodeHandler = (code: string) => ScanOutcome;

interface SellAreaProps {
  products: readonly Product[];
  wide: boolean;
  onCode: CodeHandler;
}

/**
 * Search, collection chips and the product grid. The search text lives here, below the
 * cart, so a key narrows the grid without redrawing the cart's lines. Enter in the search
 * field takes its text as a code typed by hand, for a scanner that fails to read a label.
 * Memoised: a scan changes the cart beside it, and that alone must not redraw the grid.
 */
const ProductArea = memo(function ProductArea({ products, wide, onCode }: SellAreaProps) {
  const search = useTillSearch();
  const [collectionId, setCollectionId] = useState<string | null>(null);
  const collections = useTillCollections();
  const shown = useMemo(
    () => gridProducts(products, search, collectionId),
    [products, search, collectionId],
  );
  return (
    <div className="pos-sell__main">
      <div className="pos-toolbar">
        <SearchField
          className="pos-toolbar__search"
          label="Search name, SKU or barcode"
          size="till"
          value={search}
          onChange={setTillSearch}
          onKeyDown={(event) => {
            // A scanner's Enter never gets here (the scan listener swallows it first).
            if (event.key !== 'Enter' || event.defaultPrevented || event.nativeEvent.isComposing)
              return;
            event.preventDefault();
            const outcome = onCode(search);
            // A code that found its product is done with; a miss stays to be corrected.
            if (outcome.kind === 'add' || outcome.kind === 'chooseVariant') setTillSearch('');
          }}
        />
        <ScanBarcodeButton compact={!wide} />
      </div>
      <div className="pos-chips" role="group" aria-label="Collections">
        {[{ _id: '', title: 'All' }, ...collections].map((entry) => (
          <Chip
            key={entry._id}
            selected={(collectionId ?? '') === entry._id}
            onSelectedChange={() => {
              setCollectionId(entry._id === '' ? null : entry._id);
            }}
          >
            {entry.title}
          </Chip>
        ))}
      </div>
      <UnsyncedSales />
      <ScanToast />
      <ProductGrid
        products={shown}
        searching={search.trim() !== ''}
        onOpen={(product) => {
          openProductDialog({ kind: 'add', product });
        }}
      />
    </div>
  );
});

function SellTab({ products, wide, onCode }: SellAreaProps) {
  const lines = useCartLines();
  const discount = useCartDiscount();
  const totals = cartTotals(lines, discount);
  const [cartOpen, setCartOpen] = useState(false);
  // A widened till shows the cart beside the grid, so the narrow sheet is closed then:
  // narrowing the window again must not drop the sheet back over the grid.
  if (wide && cartOpen) setCartOpen(false);
  const byId = productsById(products);

  return (
    <div className={cx('pos-sell', wide && lines.length > 0 && 'pos-sell--with-cart')}>
      <ProductArea products={products} wide={wide} onCode={onCode} />
      {wide && lines.length > 0 && <CartPanel products={byId} />}
      {!wide && lines.length > 0 && (
        <div className="pos-cart-bar">
          <span className="pos-cart-bar__summary">
            <span className="pos-cart-bar__count">
              {totals.itemCount} {totals.itemCount === 1 ? 'item' : 'items'}
            </span>
            <span className="pos-cart-bar__total">{fmtMoney(totals.totalCents)}</span>
          </span>
          <Button
            variant="primary"
            size="till"
            onClick={() => {
              setCartOpen(true);
            }}
          >
            View cart
          </Button>
        </div>
      )}
      {!wide && (
        <Drawer
          open={cartOpen && lines.length > 0}
          onOpenChange={setCartOpen}
          side="bottom"
          title="Cart"
          hideTitle
          className="pos-cart-sheet"
        >
          <CartPanel products={byId} />
        </Drawer>
      )}
    </div>
  );
}

/** The point of sale: a full-window till with its Sell, Orders and Customers tabs. */
export function PosScreen() {
  const navigate = useNavigate();
  const wide = useWideTill();
  const tab = useTillTab();
  const products = useSyncedTable('products', tillProducts);
  const scanningAllowed = useScanningAllowed();
  const [closing, setClosing] = useState(false);
  const kiosk = useKioskActive();
  const [pinFlow, setPinFlow] = useState<KioskPinFlow | null>(null);
  const closePinDialog = useCallback(() => {
    setPinFlow(null);
  }, []);
  useKioskIdleReset(kiosk, closePinDialog);
  useKioskColors(kiosk);
  useVoucherRecheck();
  const productsRef = useRef(products);
  useEffect(() => {
    productsRef.current = products;
    // The grid's title order and search texts and the scanner's code index for this
    // version of the table, made while nothing waits, not on the first key or scan.
    return whenIdle(() => {
      prepareGrid(products);
      prepareCodeIndex(products);
      prepareScanTone();
    });
  }, [products]);

  const sellerId = useSeller()?._id ?? '';
  useEffect(() => {
    if (sellerId !== '') void loadTillCollections(sellerId);
  }, [sellerId]);

  useEffect(() => {
    void loadTillBranch();
  }, []);

  // Each visit opens with the sale kept on the device, and every change to it is kept.
  // Before the first paint, so the till opens with its cart in one frame, not two.
  useLayoutEffect(() => {
    if (sellerId === '') return;
    openTill(readOpenCart(sellerId));
    const unsubscribe = useTillStore.subscribe((state, previous) => {
      const cart = openCartOf(state);
      const before = openCartOf(previous);
      if (
        cart.lines !== before.lines ||
        cart.customer !== before.customer ||
        cart.discount !== before.discount ||
        cart.note !== before.note
      ) {
        keepOpenCart(sellerId, cart);
      }
    });
    return () => {
      unsubscribe();
      openTill();
    };
  }, [sellerId]);

  // One path for a code from the scanner, the camera or the search field.
  const handleScan = useCallback<CodeHandler>((code) => {
    const outcome = resolveScan(productsRef.current, code);
    const said = scanToast(outcome);
    if (outcome.kind === 'add') addScanned(outcome.product, outcome.variant);
    if (outcome.kind === 'add' || outcome.kind === 'chooseVariant') dropScannedText(code);
    if (outcome.kind === 'chooseVariant')
      openProductDialog({ kind: 'add', product: outcome.product });
    if (said !== null) {
      showScanToast(said);
      // The tone starts a frame later, so that starting the audio does not hold back the
      // frame that shows the line.
      const toneHz = said.toneHz;
      afterNextPaint(() => {
        playScanTone(toneHz);
      });
    }
    return outcome;
  }, []);

  useBarcodeScanner(scanningAllowed && pinFlow === null, handleScan);

  useEffect(() => {
    if (!closing) return;
    const timer = setTimeout(() => {
      // Back where the till was opened from, or home when it was opened directly.
      const index = (window.history.state as { idx?: number } | null)?.idx ?? 0;
      if (index > 0) void navigate(-1);
      else void navigate('/', { replace: true });
    }, EXIT_DELAY_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [closing, navigate]);

  return (
    <main
      className={cx(
        'pos-screen',
        wide ? 'pos-screen--wide' : 'pos-screen--narrow',
        closing && 'pos-screen--closing',
        kiosk && 'pos-screen--kiosk',
      )}
    >
      {/* A kiosk customer gets the Sell tab alone: no other tabs, no way out of the till. */}
      {!kiosk && (
        <TillNav
          wide={wide}
          onExit={() => {
            setClosing(true);
          }}
          onKiosk={() => {
            setPinFlow('start');
          }}
        />
      )}
      <div className="pos-screen__content">
        {kiosk && (
          <KioskHeader
            onStaffExit={() => {
              setPinFlow('exit');
            }}
          />
        )}
        {!wide && !kiosk && (
          <header className="pos-screen__top">
            <h1 className="pos-screen__title">Point of Sale</h1>
            <StatusDot />
          </header>
        )}
        {tab === 'sell' && <SellTab products={products} wide={wide} onCode={handleScan} />}
        {tab === 'orders' && <RecentSales />}
        {tab === 'customers' && <CustomersTab />}
      </div>
      <AddDialog />
      <CameraScanDialog onScan={handleScan} />
      <CustomerPicker />
      {pinFlow !== null && (
        <KioskPinDialog
          flow={pinFlow}
          onClose={closePinDialog}
          onStarted={() => {
            setPinFlow(null);
            showTab('sell');
          }}
        />
      )}
      <PaymentSheet />
    </main>
  );
}

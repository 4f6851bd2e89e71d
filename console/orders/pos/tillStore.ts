/**
 * The till's sale in progress: the tab shown, the cart lines, the attached customer,
 * the discount and the note, and the product search. `openTill` starts a visit with the
 * sale kept on the device (see openCart.ts), else an empty cart.
 */
import { create } from 'zustand';
import type { Product, ProductVariant } from '../../catalogue/productRecord';
import { addScannedUnit, lineFor, removeLine, upsertLine, type CartLine } from './cart';
import { NO_DISCOUNT, type CartDiscount } from './cartTotals';
import type { OpenCart } from './openCart';
import type { SaleCustomer } from './saleOrder';

export type { SaleCustomer } from './saleOrder';

export type TillTab = 'sell' | 'orders' | 'customers';

/** What the product dialog edits: a new add of a product, or an existing cart line. */
export type ProductDialogTarget =
  { kind: 'add'; product: Product } | { kind: 'edit'; product: Product; line: CartLine };

interface TillState {
  tab: TillTab;
  lines: CartLine[];
  customer: SaleCustomer | null;
  discount: CartDiscount;
  note: string;
  /** The product search's text. */
  search: string;
  dialog: ProductDialogTarget | null;
  /** The payment sheet is open (it stops the scanner like any other dialog). */
  charging: boolean;
  customerPickerOpen: boolean;
  /** The camera scanner's dialog is open (the wedge scanner waits meanwhile). */
  cameraScanOpen: boolean;
  branchPickerOpen: boolean;
  /**
   * A payment the sheet must not lose: a prompt waiting, a card payment pending or a
   * completed sale on show. The kiosk's idle reset waits while it is set.
   */
  paymentInFlight: boolean;
}

const FRESH: TillState = {
  tab: 'sell',
  lines: [],
  customer: null,
  discount: NO_DISCOUNT,
  note: '',
  search: '',
  dialog: null,
  charging: false,
  customerPickerOpen: false,
  cameraScanOpen: false,
  branchPickerOpen: false,
  paymentInFlight: false,
};

export const useTillStore = create<TillState>()(() => FRESH);

const set = (change: Partial<TillState>) => {
  useTillStore.setState(change);
};

/** The till as it opens, on the Sell tab: with the sale kept on the device, else empty. */
export function openTill(kept: OpenCart | null = null): void {
  useTillStore.setState(kept === null ? FRESH : { ...FRESH, ...kept }, true);
}

/** The parts of the state that make up the sale in progress. */
export function openCartOf(state: TillState): OpenCart {
  return {
    lines: state.lines,
    customer: state.customer,
    discount: state.discount,
    note: state.note,
  };
}

export function setTillSearch(search: string): void {
  set({ search });
}

/**
 * A scan that added a line: a scanner types its code into whatever field has focus, so
 * the code is taken back out of the search, or the next sale would show only that product.
 */
export function dropScannedText(code: string): void {
  const { search } = useTillStore.getState();
  const at = search.lastIndexOf(code);
  if (code !== '' && at >= 0)
    set({ search: (search.slice(0, at) + search.slice(at + code.length)).trim() });
}

export function showTab(tab: TillTab): void {
  set({ tab });
}

/** A scan: one more unit of the product (and variant), on the Sell tab. */
export function addScanned(product: Product, variant: ProductVariant | null): void {
  set({
    lines: addScannedUnit(useTillStore.getState().lines, lineFor(product, variant)),
    tab: 'sell',
  });
}

/** Lines confirmed in the product dialog replace the lines with their keys. */
export function confirmLines(lines: readonly CartLine[]): void {
  set({ lines: lines.reduce(upsertLine, useTillStore.getState().lines), dialog: null });
}

export function removeCartLine(key: string): void {
  set({ lines: removeLine(useTillStore.getState().lines, key), dialog: null });
}

/** "Clear": lines, discount and note go; the customer stays. */
export function clearCart(): void {
  set({ lines: [], discount: NO_DISCOUNT, note: '' });
}

export function setDiscount(discount: CartDiscount): void {
  set({ discount });
}

export function setNote(note: string): void {
  set({ note });
}

export function attachCustomer(customer: SaleCustomer | null): void {
  set({ customer, customerPickerOpen: false });
}

export function openProductDialog(target: ProductDialogTarget | null): void {
  set({ dialog: target });
}

export function setCharging(charging: boolean): void {
  set({ charging });
}

export function setPaymentInFlight(inFlight: boolean): void {
  set({ paymentInFlight: inFlight });
}

/**
 * "New sale" after a completed payment, and the kiosk's idle reset: lines, customer,
 * discount and note go, every sheet and dialog closes, and the Sell tab shows: the till
 * as it opens.
 */
export function startNewSale(): void {
  set(FRESH);
}

export function setCustomerPickerOpen(open: boolean): void {
  set({ customerPickerOpen: open });
}

export function setCameraScanOpen(open: boolean): void {
  set({ cameraScanOpen: open });
}

export function setBranchPickerOpen(open: boolean): void {
  set({ branchPickerOpen: open });
}

export const useTillTab = () => useTillStore((state) => state.tab);
export const useCartLines = () => useTillStore((state) => state.lines);
export const useSaleCustomer = () => useTillStore((state) => state.customer);
export const useCartDiscount = () => useTillStore((state) => state.discount);
export const useCartNote = () => useTillStore((state) => state.note);
export const useTillSearch = () => useTillStore((state) => state.search);
export const useProductDialog = () => useTillStore((state) => state.dialog);
export const useCharging = () => useTillStore((state) => state.charging);
export const useCustomerPickerOpen = () => useTillStore((state) => state.customerPickerOpen);
export const usePaymentInFlight = () => useTillStore((state) => state.paymentInFlight);
export const useCameraScanOpen = () => useTillStore((state) => state.cameraScanOpen);
export const useBranchPickerOpen = () => useTillStore((state) => state.branchPickerOpen);
/** Whether a scan may be taken: Sell tab shown and no dialog open. */
export const useScanningAllowed = () =>
  useTillStore(
    (state) =>
      state.tab === 'sell' &&
      state.dialog === null &&
      !state.charging &&
      !state.customerPickerOpen &&
      !state.cameraScanOpen &&
      !state.branchPickerOpen,
  );

/**
 * The create-order form in progress. It lives outside the screen so that the frame laying
 * the screen out afresh (a window narrowed to the phone layout) loses nothing typed; it
 * is emptied when the order is completed or saved as a draft.
 */
import { create } from 'zustand';
import { mintId } from '../../core/outbox/ids';
import { EMPTY_FORM, type OrderForm } from './createOrderForm';

interface CreateOrderState {
  form: OrderForm;
  /** The draft the form was opened from; completing it retires that draft. */
  draftId: string | null;
  /** The draft and customer ids of the route already loaded: each opens once. */
  requestedDraftId: string | null;
  requestedCustomerId: string | null;
  /**
   * The client id of this attempt: a create that timed out and is then saved offline
   * reaches the backend twice under it, and is recorded once.
   */
  attemptId: string;
}

const fresh = (): CreateOrderState => ({
  form: EMPTY_FORM,
  draftId: null,
  requestedDraftId: null,
  requestedCustomerId: null,
  attemptId: mintId(),
});

export const useCreateOrderStore = create<CreateOrderState>()(fresh);

export const useCreateOrderForm = () => useCreateOrderStore((state) => state.form);
export const useOpenDraftId = () => useCreateOrderStore((state) => state.draftId);

export function createOrderSnapshot(): CreateOrderState {
  return useCreateOrderStore.getState();
}

export function updateCreateOrderForm(update: (form: OrderForm) => OrderForm): void {
  useCreateOrderStore.setState((state) => ({ form: update(state.form) }));
}

/** True the first time an id is asked for (it is then marked as loading). */
export function claimDraftLoad(id: string): boolean {
  if (useCreateOrderStore.getState().requestedDraftId === id) return false;
  useCreateOrderStore.setState({ requestedDraftId: id });
  return true;
}

export function claimCustomerLoad(id: string): boolean {
  if (useCreateOrderStore.getState().requestedCustomerId === id) return false;
  useCreateOrderStore.setState({ requestedCustomerId: id });
  return true;
}

/** A loaded draft replaces the form, unless a newer draft was asked for meanwhile. */
export function openDraftForm(id: string, form: OrderForm): void {
  if (useCreateOrderStore.getState().requestedDraftId !== id) return;
  useCreateOrderStore.setState({ form, draftId: id, attemptId: mintId() });
}

/** After a completion or a saved draft: an empty form with a new attempt id. */
export function resetCreateOrder(): void {
  useCreateOrderStore.setState(fresh());
}

/**
 * Saving customers: through the backend, or, when no answer comes (network down, forced
 * offline), through the outbox, which shows the change at once and syncs it later.
 */
import { customerAPI, isApiError } from '../core/api';
import { isRecord } from '../core/json';
import { notify } from '../core/notifications/notify';
import {
  createCustomerOffline,
  isNetworkError,
  saveCustomerEditOffline,
} from '../core/outbox/offlineEdits';
import { customerOfBody } from './customerRecord';

export const SAVED_OFFLINE = {
  title: 'Saved offline',
  body: "Customer changes will sync when you're back online.",
} as const;

export const CREATED_OFFLINE = {
  title: 'Customer saved offline',
  body: "They'll sync to the server when you're back online.",
} as const;

export type CustomerSaveResult =
  { kind: 'saved'; customer: Record<string, unknown> | null } | { kind: 'queued' };

/** Sends one detail edit; only the fields in `patch` change. */
export async function saveCustomerChange(
  id: string,
  patch: Record<string, unknown>,
): Promise<CustomerSaveResult> {
  try {
    const response = await customerAPI.update(id, patch);
    return { kind: 'saved', customer: customerOfBody(response.data) };
  } catch (error) {
    if (!isNetworkError(error)) throw error;
    await saveCustomerEditOffline(id, patch);
    notify(SAVED_OFFLINE.title, SAVED_OFFLINE.body);
    return { kind: 'queued' };
  }
}

export type CustomerCreateResult =
  { kind: 'created'; id: string | null } | { kind: 'queued'; id: string };

function createdId(body: unknown): string | null {
  if (!isRecord(body)) return null;
  for (const holder of [body.customer, body.buyer, body]) {
    if (isRecord(holder) && typeof holder._id === 'string' && holder._id !== '') return holder._id;
  }
  return null;
}

/** Creates the customer, and sends the account invitation when asked and possible. */
export async function createCustomer(
  body: Record<string, unknown>,
  sendInvite: boolean,
): Promise<CustomerCreateResult> {
  let response;
  try {
    response = await customerAPI.create(body);
  } catch (error) {
    if (!isNetworkError(error)) throw error;
    const { customerId } = await createCustomerOffline(body);
    notify(CREATED_OFFLINE.title, CREATED_OFFLINE.body);
    return { kind: 'queued', id: customerId };
  }
  const id = createdId(response.data);
  if (sendInvite && id !== null) {
    try {
      await customerAPI.sendInvite(id);
    } catch {
      // The customer exists; a missed invitation can be sent again from the detail.
    }
  }
  return { kind: 'created', id };
}

/** The backend's `error`, else its `message`, else the error's own message, else `fallback`. */
export function saveErrorText(error: unknown, fallback: string): string {
  const data = isApiError(error) ? error.response?.data : undefined;
  if (isRecord(data)) {
    for (const name of ['error', 'message']) {
      const text = data[name];
      if (typeof text === 'string' && text.trim() !== '') return text;
    }
  }
  if (error instanceof Error && error.message.trim() !== '') return error.message;
  return fallback;
}

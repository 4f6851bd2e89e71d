/** Saving the picker's new customer: to the backend, or through the outbox without a network. */
import { customerAPI } from '../../core/api';
import { isApiError } from '../../core/api/apiError';
import { isRecord } from '../../core/json';
import { createCustomerOffline, isNetworkError } from '../../core/outbox/offlineEdits';
import { customerOfBody } from '../../customers/customerRecord';
import type { SaleCustomer } from './tillStore';

export const SAVE_FALLBACK = 'Could not save customer';

/** The answer's `message`, else the error's own text, else the fallback. */
export function customerSaveError(error: unknown): string {
  const data = isApiError(error) ? error.response?.data : undefined;
  if (isRecord(data) && typeof data.message === 'string' && data.message.trim() !== '') {
    return data.message;
  }
  if (error instanceof Error && error.message.trim() !== '') return error.message;
  return SAVE_FALLBACK;
}

/** Creates the customer and hands back the sale customer to attach, with its new id. */
export async function saveSaleCustomer(
  body: Record<string, string>,
  name: string,
): Promise<SaleCustomer> {
  let id: string;
  try {
    const answer = await customerAPI.create(body);
    const created = customerOfBody(answer.data);
    id = typeof created?._id === 'string' ? created._id : '';
  } catch (error) {
    if (!isNetworkError(error)) throw error;
    id = (await createCustomerOffline(body)).customerId;
  }
  return {
    ...(id !== '' ? { _id: id } : {}),
    name,
    email: body.email ?? '',
    phone: body.phone ?? '',
    kra_pin: body.kra_pin ?? '',
  };
}

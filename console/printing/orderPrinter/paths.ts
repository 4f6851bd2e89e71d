/** Where the order printer's screens live in the console. */
export const ORDER_PRINTER_PATH = '/tools/order-printer';
export const TEMPLATE_LIST_PATH = '/tools/order-printer/templates';
export const NEW_TEMPLATE_PATH = '/tools/order-printer/templates/new';

export function templateEditorPath(id: string): string {
  return `${TEMPLATE_LIST_PATH}/${encodeURIComponent(id)}`;
}

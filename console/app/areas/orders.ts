/** The orders back office, loaded on demand as one chunk (the till is in the first load). */
export { AbandonedCheckoutsScreen } from '../../orders/abandoned/AbandonedCheckoutsScreen';
export { ArchivedOrdersScreen } from '../../orders/ArchivedOrdersScreen';
export { CreateOrderScreen } from '../../orders/create/CreateOrderScreen';
export { OrderDetailScreen } from '../../orders/detail/OrderDetailScreen';
export { DraftsScreen } from '../../orders/drafts/DraftsScreen';
export { InvoiceEditorScreen } from '../../orders/invoices/InvoiceEditorScreen';
export { InvoiceListScreen } from '../../orders/invoices/InvoiceListScreen';
export { InvoiceScreen } from '../../orders/invoices/InvoiceScreen';
export { OrderListScreen } from '../../orders/OrderListScreen';

/** The orders back office, loaded on demand as one chunk (the till is in the first load). */
export { ArchivedOrdersScreen } from '../../orders/ArchivedOrdersScreen';
export { OrderListScreen } from '../../orders/OrderListScreen';

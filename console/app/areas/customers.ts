/** The customers' screens, loaded on demand as one chunk. */
export { CustomerDetailScreen } from '../../customers/CustomerDetailScreen';
export { CustomerListScreen } from '../../customers/CustomerListScreen';
export { NewCustomerScreen } from '../../customers/NewCustomerScreen';

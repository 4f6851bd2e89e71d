// The screens that load on demand, by feature area. Each area is one dynamic import, so
// its screens share one chunk; the till, the sign-in screens and the frame stay in the
// first load and are imported by the route table directly.
import { lazyScreen } from '../core/frame/lazyScreen';

const dashboard = () => import('./areas/dashboard');
export const HomeDashboard = lazyScreen(dashboard, (area) => area.HomeDashboard);

const orders = () => import('./areas/orders');
export const OrderListScreen = lazyScreen(orders, (area) => area.OrderListScreen);
export const ArchivedOrdersScreen = lazyScreen(orders, (area) => area.ArchivedOrdersScreen);
export const OrderDetailScreen = lazyScreen(orders, (area) => area.OrderDetailScreen);
export const CreateOrderScreen = lazyScreen(orders, (area) => area.CreateOrderScreen);
export const DraftsScreen = lazyScreen(orders, (area) => area.DraftsScreen);
export const AbandonedCheckoutsScreen = lazyScreen(orders, (area) => area.AbandonedCheckoutsScreen);
export const InvoiceListScreen = lazyScreen(orders, (area) => area.InvoiceListScreen);
export const InvoiceEditorScreen = lazyScreen(orders, (area) => area.InvoiceEditorScreen);
export const InvoiceScreen = lazyScreen(orders, (area) => area.InvoiceScreen);

const catalogue = () => import('./areas/catalogue');
export const ProductListScreen = lazyScreen(catalogue, (area) => area.ProductListScreen);
// The product editor brings the rich-text editor: a chunk of its own, so the product list
// does not carry it.
export const ProductEditorScreen = lazyScreen(
  () => import('../catalogue/editor/ProductEditorScreen'),
  (screen) => screen.ProductEditorScreen,
);

const customers = () => import('./areas/customers');
export const CustomerListScreen = lazyScreen(customers, (area) => area.CustomerListScreen);
export const NewCustomerScreen = lazyScreen(customers, (area) => area.NewCustomerScreen);
export const CustomerDetailScreen = lazyScreen(customers, (area) => area.CustomerDetailScreen);

const tools = () => import('./areas/tools');
export const ToolsScreen = lazyScreen(tools, (area) => area.ToolsScreen);
export const ToolPlaceholder = lazyScreen(tools, (area) => area.ToolPlaceholder);
export const OrderPrinterScreen = lazyScreen(tools, (area) => area.OrderPrinterScreen);
export const TemplateListScreen = lazyScreen(tools, (area) => area.TemplateListScreen);
export const NewTemplateScreen = lazyScreen(tools, (area) => area.NewTemplateScreen);
export const TemplateEditorScreen = lazyScreen(tools, (area) => area.TemplateEditorScreen);

const notifications = () => import('./areas/notifications');
export const InboxScreen = lazyScreen(notifications, (area) => area.InboxScreen);

const settings = () => import('./areas/settings');
export const NotificationPreferencesScreen = lazyScreen(
  settings,
  (area) => area.NotificationPreferencesScreen,
);
export const PrinterSettingsScreen = lazyScreen(settings, (area) => area.PrinterSettingsScreen);

const account = () => import('./areas/account');
export const AccountScreen = lazyScreen(account, (area) => area.AccountScreen);

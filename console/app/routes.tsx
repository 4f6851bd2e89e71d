import { Navigate, type RouteObject } from 'react-router';
import { ForgotPasswordScreen } from '../core/auth/ForgotPasswordScreen';
import { InvitationScreen } from '../core/auth/InvitationScreen';
import { RegisterScreen } from '../core/auth/RegisterScreen';
import { ResetPasswordScreen } from '../core/auth/ResetPasswordScreen';
import { SignInScreen } from '../core/auth/SignInScreen';
import { AppFrame } from '../core/frame/AppFrame';
import { NotFoundScreen } from '../core/frame/NotFoundScreen';
import { PlaceholderScreen } from '../core/frame/PlaceholderScreen';
import { RequireScreen } from '../core/frame/AccessNotice';
import { RequireTab } from '../core/frame/RequireTab';
import { SettingsFrame } from '../core/frame/SettingsFrame';
import { lazyScreen } from '../core/frame/lazyScreen';
import { PosScreen } from '../orders/pos/PosScreen';
import { RequireTill } from '../orders/pos/RequireTill';
import { AuthFrame, AuthGroup } from './AuthFrame';
import {
  AbandonedCheckoutsScreen,
  AccountScreen,
  ArchivedOrdersScreen,
  CreateOrderScreen,
  CustomerDetailScreen,
  CustomerListScreen,
  DraftsScreen,
  HomeDashboard,
  InboxScreen,
  InvoiceEditorScreen,
  InvoiceListScreen,
  InvoiceScreen,
  NewCustomerScreen,
  NewTemplateScreen,
  NotificationPreferencesScreen,
  OrderDetailScreen,
  OrderListScreen,
  OrderPrinterScreen,
  PrinterSettingsScreen,
  ProductEditorScreen,
  ProductListScreen,
  TemplateEditorScreen,
  TemplateListScreen,
  ToolPlaceholder,
  ToolsScreen,
} from './lazyScreens';
import { RootLayout } from './RootLayout';
import { SignedInGate } from './SignedInGate';

// The product import and its CSV parser are a chunk of their own, fetched when opened.
const ProductImportScreen = lazyScreen(
  () => import('../catalogue/import/ProductImportScreen'),
  (screen) => screen.ProductImportScreen,
);

/** A screen that is not built yet: the frame around it, and its name. */
function later(path: string, name: string): RouteObject {
  return { path, element: <PlaceholderScreen key={path} name={name} /> };
}

/** A screen of its own outside the frame, taking the whole window. */
function alone(path: string, name: string): RouteObject {
  return {
    path,
    element: <PlaceholderScreen name={name} standalone />,
  };
}

/** The settings sections, each inside the settings frame. */
const settingsRoutes: RouteObject[] = [
  // Wide windows go on to a section; narrow ones show the section list here.
  { index: true, element: null },
  later('general', 'General settings'),
  later('users', 'Users & permissions'),
  later('payments', 'Payments'),
  later('payments/payout', 'Payout method'), // its screen turns PAYOUT_SCREEN_READY on
  later('verification', 'Verification'),
  later('checkout', 'Checkout settings'),
  later('customers', 'Customer settings'),
  { path: 'notifications', element: <NotificationPreferencesScreen /> },
  later('whatsapp-recipients', 'WhatsApp recipients'),
  later('shipping', 'Shipping & delivery'),
  later('locations', 'Locations'),
  later('channels', 'Channels & integrations'),
  later('domains', 'Domains'),
  later('domains-buy', 'Buy a domain'),
  later('policies', 'Policies'),
  { path: 'printer', element: <PrinterSettingsScreen /> },
  later('myaccount', 'My Account'),
];

/** Every screen of the signed-in area that the frame surrounds. */
const framedRoutes: RouteObject[] = [
  // The tab group.
  { index: true, element: <HomeDashboard /> },
  {
    path: 'orders',
    element: (
      <RequireTab tab="orders">
        <OrderListScreen />
      </RequireTab>
    ),
  },
  {
    path: 'products',
    element: (
      <RequireTab tab="products">
        <ProductListScreen />
      </RequireTab>
    ),
  },
  {
    path: 'customers',
    element: (
      <RequireTab tab="customers">
        <CustomerListScreen />
      </RequireTab>
    ),
  },
  later('finance', 'Finances'),
  { path: 'account', element: <AccountScreen /> },

  // Orders and selling.
  { path: 'archived-orders', element: <ArchivedOrdersScreen /> },
  {
    path: 'order/:id',
    element: (
      <RequireScreen title="Order">
        <OrderDetailScreen />
      </RequireScreen>
    ),
  },
  {
    path: 'create-order',
    element: (
      <RequireScreen title="Create order">
        <CreateOrderScreen />
      </RequireScreen>
    ),
  },
  {
    path: 'drafts',
    element: (
      <RequireScreen title="Drafts">
        <DraftsScreen />
      </RequireScreen>
    ),
  },
  {
    path: 'abandoned-checkouts',
    element: (
      <RequireScreen title="Abandoned checkouts">
        <AbandonedCheckoutsScreen />
      </RequireScreen>
    ),
  },

  // Catalogue and stock.
  {
    path: 'product/add',
    element: (
      <RequireScreen title="Add product">
        <ProductEditorScreen mode="add" />
      </RequireScreen>
    ),
  },
  {
    path: 'product/import',
    element: (
      <RequireScreen title="Import products">
        <ProductImportScreen />
      </RequireScreen>
    ),
  },
  {
    path: 'product/:id',
    element: (
      <RequireScreen title="Product">
        <ProductEditorScreen mode="edit" />
      </RequireScreen>
    ),
  },
  later('inventory', 'Inventory'),
  later('transfers', 'Transfers'),
  later('transfers/new', 'New transfer'),
  later('transfers/:id', 'Transfer'),
  later('purchase-orders', 'Purchase orders'),
  later('purchase-orders/new', 'New purchase order'),
  later('purchase-orders/:id', 'Purchase order'),
  later('suppliers', 'Suppliers'),
  later('suppliers/:id', 'Supplier'),
  later('collections', 'Collections'),
  later('collections/new', 'New collection'),
  later('collections/:id', 'Collection'),
  later('price-lists', 'Price lists'),
  later('price-lists/new', 'New price list'),
  later('price-lists/:id', 'Price list'),

  // Customers; segments are tabs of the customer list.
  {
    path: 'customers/new',
    element: (
      <RequireScreen title="New customer">
        <NewCustomerScreen />
      </RequireScreen>
    ),
  },
  later('customers/import', 'Import customers'),
  { path: 'customers/segments', element: <Navigate to="/customers" replace /> },
  later('customers/segments/:id', 'Customer segment'),
  {
    path: 'customers/:id',
    element: (
      <RequireScreen title="Customer">
        <CustomerDetailScreen />
      </RequireScreen>
    ),
  },

  // Marketing.
  later('discounts', 'Discounts'),
  later('discounts/new', 'New discount'),
  later('discounts/:id', 'Discount'),
  later('vouchers', 'Vouchers'),
  later('vouchers/new', 'New voucher'),
  later('vouchers/:id', 'Voucher'),
  later('marketing', 'Marketing overview'),
  later('marketing/promotions', 'Promotions'),
  later('marketing/share-links', 'Share links'),
  later('marketing/programs', 'Programs'),
  later('marketing/programs/new', 'New program'),
  later('marketing/programs/edit', 'Edit program'),
  later('marketing/programs/:id', 'Program'),
  later('gift-cards', 'Gift cards'),
  later('gift-cards/new', 'New gift card'),
  later('gift-cards/:id', 'Gift card'),

  // Online store; its first page is the themes.
  { path: 'online-store', element: <Navigate to="/online-store/themes" replace /> },
  later('online-store/themes', 'Themes'),
  later('online-store/files', 'Files'),
  later('online-store/pages', 'Pages'),
  later('online-store/pages/new', 'New page'),
  later('online-store/pages/:id', 'Edit page'),
  later('online-store/navigation', 'Navigation'),
  later('online-store/navigation/:id', 'Edit menu'),
  later('online-store/preferences', 'Store preferences'),

  // Finance and analytics.
  later('finance/transactions', 'Transactions'),
  later('finance/reports', 'Reports'),
  later('analytics', 'Analytics overview'),
  later('analytics/live', 'Live visitors'),
  later('analytics/traffic', 'Traffic analytics'),
  later('analytics/behavior', 'Customer behavior'),
  later('analytics/sales', 'Sales analytics'),

  // Tools.
  { path: 'tools', element: <ToolsScreen /> },
  {
    path: 'tools/order-printer',
    element: (
      <RequireScreen title="Order printer">
        <OrderPrinterScreen />
      </RequireScreen>
    ),
  },
  { path: 'tools/order-printer/templates', element: <TemplateListScreen /> },
  { path: 'tools/order-printer/templates/new', element: <NewTemplateScreen /> },
  { path: 'tools/order-printer/templates/:id', element: <TemplateEditorScreen /> },
  {
    path: 'tools/invoices',
    element: (
      <RequireScreen title="Invoices">
        <InvoiceListScreen />
      </RequireScreen>
    ),
  },
  {
    path: 'tools/invoices/new',
    element: (
      <RequireScreen title="New invoice">
        <InvoiceEditorScreen />
      </RequireScreen>
    ),
  },
  {
    path: 'tools/invoices/:id',
    element: (
      <RequireScreen title="Invoice">
        <InvoiceScreen />
      </RequireScreen>
    ),
  },
  { path: 'tools/:slug', element: <ToolPlaceholder /> },

  // Notifications.
  { path: 'notifications', element: <InboxScreen /> },

  // Settings.
  { path: 'settings', element: <SettingsFrame />, children: settingsRoutes },
];

/**
 * The console's routes. Paths carry no group segments: the authentication group and the
 * signed-in area are layout routes without a path of their own. The sign-in screens, the
 * till and the frames are in the first load; the feature areas' screens come from
 * lazyScreens and arrive on demand inside the frame's screen boundary.
 */
export const routes: RouteObject[] = [
  {
    element: <RootLayout />,
    children: [
      {
        element: <AuthFrame />,
        children: [
          {
            element: <AuthGroup />,
            children: [
              { path: 'login', element: <SignInScreen /> },
              { path: 'register', element: <RegisterScreen /> },
              { path: 'forgot-password', element: <ForgotPasswordScreen /> },
              { path: 'reset-password', element: <ResetPasswordScreen /> },
            ],
          },
          // Outside the group: an invitation opens whether or not someone is signed in.
          { path: 'invite/:token', element: <InvitationScreen /> },
        ],
      },
      // A supplier opens a purchase order from its share link without signing in.
      alone('po/:token', 'Purchase Order'),
      {
        element: <SignedInGate />,
        children: [
          { element: <AppFrame />, children: framedRoutes },
          // The theme customiser takes the whole window.
          alone('online-store/themes/:id/customize', 'Customize theme'),
          // The till is a full-window sheet over the console.
          {
            path: 'pos',
            element: (
              <RequireTill>
                <PosScreen />
              </RequireTill>
            ),
          },
        ],
      },
      { path: '*', element: <NotFoundScreen /> },
    ],
  },
];

import { Clock, Package, RefreshCw, ShoppingBag } from 'lucide-react';
import { useMemo, type ReactNode } from 'react';
import { IconButton, ScreenPage, Skeleton } from '../../ui';
import { now } from '../platform/clock';
import { useAuthStore } from '../session/authStore';
import { canOpenPath } from '../frame/screenAccess';
import { usePermissionCheck } from '../frame/usePermissionCheck';
import { attentionItems } from './attention';
import { dashboardOffer, offeredAttention, offeredSteps } from './dashboardOffer';
import { greetingFor, narrowName, todayLabel, wideGreeting } from './greeting';
import { NeedsAttention } from './NeedsAttention';
import { QuickActions } from './QuickActions';
import { RecentOrders } from './RecentOrders';
import { SalesCard } from './SalesCard';
import { SetupGuide } from './SetupGuide';
import { isGuideShown, setupSteps } from './setupGuide';
import { storefrontAddress } from '../storeAddress';
import { SyncStatusPill } from './SyncStatusPill';
import { useDashboardData } from './useDashboardData';
import { useStoreUrl } from './useStoreUrl';
import './HomeDashboard.css';

function Counter({
  label,
  caption,
  icon,
  value,
  isLoading,
}: {
  label: string;
  /** What the number counts, under it. */
  caption: string;
  icon: ReactNode;
  value: number;
  isLoading: boolean;
}) {
  return (
    <div className="dash-counter">
      <dt className="dash-counter__label">
        <span className="dash-counter__icon" aria-hidden="true">
          {icon}
        </span>
        {label}
      </dt>
      <dd className="dash-counter__value">
        {isLoading ? <Skeleton shape="title" width="half" /> : value.toLocaleString('en-KE')}
        <span className="dash-counter__caption">{caption}</span>
      </dd>
    </div>
  );
}

function hasPayoutMethod(payoutMethod: unknown): boolean {
  return payoutMethod !== undefined && payoutMethod !== null && payoutMethod !== '';
}

/** The home tab: how the shop is doing today and what to do next. */
export function HomeDashboard() {
  const seller = useAuthStore((state) => state.seller);
  const staff = useAuthStore((state) => state.staff);
  const hasPermission = usePermissionCheck();
  const storeUrl = useStoreUrl();
  const canOpen = (path: string) => canOpenPath(path, hasPermission);
  const offer = dashboardOffer(canOpen, storeUrl);
  const { figures, isLoading, reload } = useDashboardData(offer.orders);

  const today = new Date(now());
  const hour = today.getHours();
  const sellerHasPayout = hasPayoutMethod(seller?.payout_method);
  // Until the backend has said, the payout is taken as set up: no false alarm meanwhile.
  const payoutConfigured = isLoading ? true : (figures.payoutConfigured ?? sellerHasPayout);

  const attention = useMemo(
    () =>
      offeredAttention(
        attentionItems({
          tenantType: seller?.tenant_type,
          splitPayments: seller?.split_payments,
          pendingOrders: figures.pendingOrders,
          lowStock: figures.lowStock,
          payoutConfigured,
        }),
        (path) => canOpenPath(path, hasPermission),
      ),
    [seller, figures, payoutConfigured, hasPermission],
  );
  const steps = useMemo(
    () =>
      offeredSteps(
        setupSteps({
          totalProducts: figures.totalProducts,
          hasPayoutMethod: sellerHasPayout,
          storefrontAddress: storefrontAddress(seller),
        }),
        (path) => canOpenPath(path, hasPermission),
      ),
    [figures.totalProducts, sellerHasPayout, seller, hasPermission],
  );
  const counters = offer.orders || offer.products;

  return (
    <ScreenPage busy={isLoading}>
      <header className="dash-header">
        <div className="dash-header__wide">
          <h1 className="dash-header__title">{wideGreeting(hour, seller, staff)}</h1>
          <p className="dash-header__date">{todayLabel(today)}</p>
        </div>
        <div className="dash-header__narrow">
          <p className="dash-header__greeting">{greetingFor(hour)}</p>
          <h1 className="dash-header__title">{narrowName(seller)}</h1>
        </div>
        <div className="dash-header__end">
          <SyncStatusPill />
          <IconButton aria-label="Refresh" icon={<RefreshCw />} onClick={reload} />
        </div>
      </header>

      {(offer.sales || counters) && (
        <div className="dash-figures">
          {offer.sales && <SalesCard dailySales={figures.dailySales} isLoading={isLoading} />}
          {counters && (
            <dl className="dash-counters">
              {offer.orders && (
                <Counter
                  label="Orders"
                  caption="all time"
                  icon={<ShoppingBag />}
                  value={figures.totalOrders}
                  isLoading={isLoading}
                />
              )}
              {offer.products && (
                <Counter
                  label="Products"
                  caption="in catalogue"
                  icon={<Package />}
                  value={figures.totalProducts}
                  isLoading={isLoading}
                />
              )}
              {offer.orders && (
                <Counter
                  label="Pending"
                  caption="to fulfil"
                  icon={<Clock />}
                  value={figures.pendingOrders}
                  isLoading={isLoading}
                />
              )}
            </dl>
          )}
        </div>
      )}

      {!isLoading && attention.length > 0 && <NeedsAttention items={attention} />}
      {!isLoading && isGuideShown(steps) && <SetupGuide steps={steps} />}

      <div className="dash-columns">
        {offer.orders && (
          <div className="dash-columns__orders">
            <RecentOrders orders={figures.recentOrders} isLoading={isLoading} />
          </div>
        )}
        {(offer.addProduct || offer.orders || offer.storeLinks) && (
          <div className="dash-columns__actions">
            <QuickActions storeAddress={storeUrl} offer={offer} />
          </div>
        )}
      </div>
    </ScreenPage>
  );
}

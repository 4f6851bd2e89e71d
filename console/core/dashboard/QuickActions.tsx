import { ExternalLink, Plus, Share2, ShoppingBag } from 'lucide-react';
import { useRef, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { Card, dismissToast, toast } from '../../ui';
import type { DashboardOffer } from './dashboardOffer';
import { DASHBOARD_PATHS } from './dashboardPaths';
import { browserShareSurface, shareStore } from './shareStore';
import { storeLink } from '../storeAddress';
import './QuickActions.css';

const MESSAGE_MS = 3_500;

function Action({ icon, label, onPress }: { icon: ReactNode; label: string; onPress: () => void }) {
  return (
    <button type="button" className="quick-action" onClick={onPress}>
      <span className="quick-action__icon" aria-hidden="true">
        {icon}
      </span>
      <span className="quick-action__label">{label}</span>
    </button>
  );
}

/** Shortcuts to the work a seller starts most from home, those the member may follow. */
export function QuickActions({
  storeAddress,
  offer,
}: {
  storeAddress: string;
  offer: DashboardOffer;
}) {
  const navigate = useNavigate();
  const lastMessage = useRef<number | null>(null);

  // One message at a time: a new one replaces the one before.
  const tell = (message: string) => {
    if (lastMessage.current !== null) dismissToast(lastMessage.current);
    lastMessage.current = toast({ title: message, duration: MESSAGE_MS });
  };
  const openDomains = () => void navigate(DASHBOARD_PATHS.domains);

  const viewStore = () => {
    if (storeAddress === '') openDomains();
    else window.open(storeLink(storeAddress), '_blank', 'noopener,noreferrer');
  };

  return (
    <Card title="Quick actions">
      <div className="quick-actions">
        {offer.addProduct && (
          <Action
            icon={<Plus />}
            label="Add product"
            onPress={() => void navigate(DASHBOARD_PATHS.addProduct)}
          />
        )}
        {offer.orders && (
          <Action
            icon={<ShoppingBag />}
            label="View orders"
            onPress={() => void navigate(DASHBOARD_PATHS.orders)}
          />
        )}
        {offer.storeLinks && (
          <>
            <Action icon={<ExternalLink />} label="View store" onPress={viewStore} />
            <Action
              icon={<Share2 />}
              label="Share store"
              onPress={() => void shareStore(storeAddress, browserShareSurface(tell, openDomains))}
            />
          </>
        )}
      </div>
    </Card>
  );
}

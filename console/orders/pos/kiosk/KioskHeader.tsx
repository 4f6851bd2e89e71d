import { Lock, Store } from 'lucide-react';
import { Button } from '../../../ui';
import { isRecord } from '../../../core/json';
import { useSeller } from '../../../core/session/authStore';
import './kiosk.css';

function logoUrl(logo: unknown): string | null {
  return isRecord(logo) && typeof logo.url === 'string' && logo.url !== '' ? logo.url : null;
}

/** The self-checkout's welcome: the shop's logo and name, what to do, and the staff lock. */
export function KioskHeader({ onStaffExit }: { onStaffExit: () => void }) {
  const seller = useSeller();
  const name = seller?.store_name?.trim() ?? '';
  const logo = logoUrl(seller?.logo);
  return (
    <header className="kiosk-header">
      {logo === null ? (
        <span className="kiosk-header__logo kiosk-header__logo--placeholder" aria-hidden="true">
          <Store />
        </span>
      ) : (
        <img className="kiosk-header__logo" src={logo} alt="" />
      )}
      <div className="kiosk-header__text">
        <h1 className="kiosk-header__name">{name === '' ? 'Order here' : name}</h1>
        <p className="kiosk-header__hint">Tap items to add them to your order</p>
      </div>
      <Button variant="ghost" size="lg" icon={<Lock />} onClick={onStaffExit}>
        <span className="kiosk-header__exit-label">Staff exit</span>
      </Button>
    </header>
  );
}

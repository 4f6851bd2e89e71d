import {
  BadgeCheck,
  Bell,
  ChevronRight,
  CircleHelp,
  FileText,
  LifeBuoy,
  LogOut,
  MapPin,
  Palette,
  ShieldCheck,
  Store,
  User,
  type LucideIcon,
} from 'lucide-react';
import { Link } from 'react-router';
import { useIsStaff, useSeller, useStaff } from '../session/authStore';
import { useSignOut } from '../session/useSignOut';
import { Badge, Button } from '../../ui';
import { APP_VERSION_LINE } from './appVersion';
import { StoreAvatar } from './StoreAvatar';
import { canOpenPath } from './screenAccess';
import { accountEmail, avatarUrl, storeDisplayName } from './storeIdentity';
import { SUPPORT_EMAIL } from './support';
import { usePermissionCheck } from './usePermissionCheck';
import './AccountScreen.css';

interface AccountRow {
  icon: LucideIcon;
  title: string;
  subtitle?: string;
  to: string;
  /** Opens outside the console (mail). */
  external?: boolean;
}

const STORE_ROWS: readonly AccountRow[] = [
  {
    icon: Store,
    title: 'Store details',
    subtitle: 'Store name, description, logo',
    to: '/settings/general',
  },
  {
    icon: Palette,
    title: 'Online store',
    subtitle: 'Customize your storefront',
    to: '/online-store/themes',
  },
  {
    icon: MapPin,
    title: 'Locations',
    subtitle: 'Manage warehouse addresses',
    to: '/settings/locations',
  },
];

const ACCOUNT_ROWS: readonly AccountRow[] = [
  {
    icon: User,
    title: 'Account',
    subtitle: 'Personal details, email, password',
    to: '/settings/myaccount',
  },
  {
    icon: Bell,
    title: 'Notifications',
    subtitle: 'Manage notification preferences',
    to: '/settings/notifications',
  },
  {
    icon: ShieldCheck,
    title: 'Security',
    subtitle: 'Password, two-factor authentication',
    to: '/settings/myaccount',
  },
];

const SUPPORT_ROWS: readonly AccountRow[] = [
  {
    icon: CircleHelp,
    title: 'Help center',
    to: `mailto:${SUPPORT_EMAIL}?subject=Help`,
    external: true,
  },
  { icon: LifeBuoy, title: 'Contact support', to: `mailto:${SUPPORT_EMAIL}`, external: true },
  { icon: FileText, title: 'Terms & policies', to: '/settings/policies' },
];

/** The account tab: who is signed in, shortcuts into settings, support and signing out. */
export function AccountScreen() {
  const seller = useSeller();
  const staff = useStaff();
  const isStaff = useIsStaff();
  const hasPermission = usePermissionCheck();
  const { requestSignOut, signingOut, dialogs } = useSignOut();
  const storeName = storeDisplayName(seller);
  const email = accountEmail(seller, staff);
  // A staff member's own picture stands for the session; the owner's for the store.
  const picture = avatarUrl(isStaff ? staff : seller);

  return (
    <div className="account-screen">
      <section className="account-screen__profile" aria-label="Profile">
        <StoreAvatar name={storeName} imageUrl={picture} size="lg" />
        <div className="account-screen__who">
          <h1 className="account-screen__store">{storeName}</h1>
          {email !== '' && <p className="account-screen__email">{email}</p>}
          {seller?.verified === true && (
            <Badge tone="success" icon={<BadgeCheck />}>
              Verified
            </Badge>
          )}
        </div>
      </section>
      {hasPermission('manage_settings') && <RowSection title="Store settings" rows={STORE_ROWS} />}
      <RowSection title="Account" rows={ACCOUNT_ROWS} />
      <RowSection title="Support" rows={SUPPORT_ROWS} />
      <Button
        variant="secondary"
        icon={<LogOut />}
        fullWidth
        loading={signingOut}
        className="account-screen__logout"
        onClick={requestSignOut}
      >
        Log out
      </Button>
      <p className="account-screen__version">{APP_VERSION_LINE}</p>
      {dialogs}
    </div>
  );
}

/** A row whose screen the member may not open stays listed, but leads nowhere. */
function RowSection({ title, rows }: { title: string; rows: readonly AccountRow[] }) {
  const hasPermission = usePermissionCheck();
  return (
    <section className="account-screen__section">
      <h2 className="account-screen__section-title">{title}</h2>
      <ul className="account-screen__rows">
        {rows.map((row) => {
          const Icon = row.icon;
          const content = (
            <>
              <span className="account-screen__row-icon" aria-hidden="true">
                <Icon />
              </span>
              <span className="account-screen__row-text">
                <span className="account-screen__row-title">{row.title}</span>
                {row.subtitle !== undefined && (
                  <span className="account-screen__row-subtitle">{row.subtitle}</span>
                )}
              </span>
            </>
          );
          const chevron = (
            <ChevronRight className="account-screen__row-chevron" aria-hidden="true" />
          );
          return (
            <li key={row.title}>
              {row.external === true ? (
                <a href={row.to} className="account-screen__row">
                  {content}
                  {chevron}
                </a>
              ) : canOpenPath(row.to, hasPermission) ? (
                <Link to={row.to} className="account-screen__row">
                  {content}
                  {chevron}
                </Link>
              ) : (
                <div className="account-screen__row account-screen__row--shut">{content}</div>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}

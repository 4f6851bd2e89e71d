import { ChevronDown, LogOut } from 'lucide-react';
import { useSeller, useStaff } from '../session/authStore';
import { useSignOut } from '../session/useSignOut';
import { Menu, MenuItem, MenuLabel, MenuSeparator } from '../../ui';
import { StoreAvatar } from './StoreAvatar';
import { avatarUrl, fullName, signedInPerson, storeDisplayName } from './storeIdentity';
import './StoreMenu.css';

/** The store button of the top bar: who is signed in, and "Log out". */
export function StoreMenu() {
  const seller = useSeller();
  const staff = useStaff();
  const { requestSignOut, dialogs } = useSignOut();
  const storeName = storeDisplayName(seller);
  const person = signedInPerson(seller, staff);
  const email = typeof person?.email === 'string' ? person.email : '';

  return (
    <>
      <Menu
        align="end"
        trigger={
          <button type="button" className="store-menu__trigger" aria-label={`Store: ${storeName}`}>
            <StoreAvatar name={storeName} imageUrl={avatarUrl(seller)} size="sm" />
            <span className="store-menu__name">{storeName}</span>
            <ChevronDown className="store-menu__chevron" aria-hidden="true" />
          </button>
        }
      >
        <MenuLabel detail={email === '' ? undefined : email}>
          {fullName(person) || storeName}
        </MenuLabel>
        <MenuSeparator />
        <MenuItem icon={<LogOut />} tone="danger" onSelect={requestSignOut}>
          Log out
        </MenuItem>
      </Menu>
      {dialogs}
    </>
  );
}

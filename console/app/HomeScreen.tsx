import { LogOut } from 'lucide-react';
import { useSeller, useStaff } from '../core/session/authStore';
import { useSignOut } from '../core/session/useSignOut';
import { Button, PageHeader } from '../ui';
import './HomeScreen.css';

/** The signed-in console's stand-in until the frame and the dashboard take its place. */
export function HomeScreen() {
  const seller = useSeller();
  const staff = useStaff();
  const { requestSignOut, signingOut, dialogs } = useSignOut();
  const person = staff ?? seller;
  const storeName =
    seller?.store_name ??
    (seller?.first_name === undefined ? undefined : `${seller.first_name}'s Store`);

  return (
    <main className="home-screen">
      <PageHeader
        title="Home"
        subtitle={[storeName, person?.email].filter(Boolean).join(' · ')}
        actions={
          <Button icon={<LogOut />} loading={signingOut} onClick={requestSignOut}>
            Log out
          </Button>
        }
      />
      {dialogs}
    </main>
  );
}

import { MonitorSmartphone } from 'lucide-react';
import { Link, useNavigate } from 'react-router';
import wordmarkUrl from '../../app/assets/kovrin-wordmark.svg';
import { Button } from '../../ui';
import { FrameUnsavedBar } from './FrameUnsavedBar';
import { POS_PATH } from './kioskState';
import { canUseTill } from './permissions';
import { usePermissionCheck } from './usePermissionCheck';
import { NotificationButton } from './NotificationButton';
import { OfflineToggle } from './OfflineToggle';
import { SearchLauncher } from './SearchLauncher';
import { StoreMenu } from './StoreMenu';
import { useIsDirty } from './unsavedChangesStore';
import './TopBar.css';

/** The wide frame's top bar. While edits are unsaved, their bar takes the search's place. */
export function TopBar({ onOpenSearch }: { onOpenSearch: () => void }) {
  const navigate = useNavigate();
  const isDirty = useIsDirty();
  const mayUseTill = canUseTill(usePermissionCheck());
  return (
    <header className="top-bar">
      <Link to="/" className="top-bar__brand" aria-label="Kovrin, home">
        <img className="top-bar__wordmark" src={wordmarkUrl} alt="" />
      </Link>
      <div className="top-bar__middle">
        {isDirty ? (
          <FrameUnsavedBar className="top-bar__unsaved" />
        ) : (
          <SearchLauncher onOpen={onOpenSearch} />
        )}
      </div>
      <div className="top-bar__actions">
        <OfflineToggle />
        {mayUseTill && (
          <Button
            variant="primary"
            icon={<MonitorSmartphone />}
            className="top-bar__pos"
            onClick={() => void navigate(POS_PATH)}
          >
            Open point of sale
          </Button>
        )}
        <NotificationButton />
        <StoreMenu />
      </div>
    </header>
  );
}

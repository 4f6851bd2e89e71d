import type { ReactNode } from 'react';
import { Sidebar } from './Sidebar';
import { TopBar } from './TopBar';
import './WideFrame.css';

/** The desktop frame: top bar across, sidebar on the left, the screen in the rest. */
export function WideFrame({
  onOpenSearch,
  children,
}: {
  onOpenSearch: () => void;
  children: ReactNode;
}) {
  return (
    <div className="wide-frame">
      <div className="wide-frame__top">
        <TopBar onOpenSearch={onOpenSearch} />
      </div>
      <div className="wide-frame__side">
        <Sidebar />
      </div>
      <main className="wide-frame__content app-frame__content" id="main-content">
        <div className="app-frame__page">{children}</div>
      </main>
    </div>
  );
}

import { Hammer } from 'lucide-react';
import { cx, EmptyState, PageHeader } from '../../ui';
import './PlaceholderScreen.css';

export interface PlaceholderScreenProps {
  name: string;
  /** Outside the frame it is the page's main landmark and keeps to the content width. */
  standalone?: boolean;
}

/** Stands in for a screen that is not in the console yet, naming it. */
export function PlaceholderScreen({ name, standalone = false }: PlaceholderScreenProps) {
  const Root = standalone ? 'main' : 'div';
  return (
    <Root className={cx('placeholder-screen', standalone && 'placeholder-screen--standalone')}>
      <PageHeader title={name} />
      <div className="placeholder-screen__note">
        <EmptyState icon={<Hammer />} title="Coming soon" />
      </div>
    </Root>
  );
}

import { cx, Skeleton, SkeletonText } from '../../ui';
import './ScreenSkeleton.css';

/**
 * Where a screen boundary sits: the whole window (screens outside the frame), the frame's
 * content area, or beside the settings list.
 */
export type ScreenPlacement = 'window' | 'frame' | 'section';

/**
 * The placeholder while a screen's code arrives: a title and a page's first blocks, in the
 * grey of the screens' own loading placeholders, in the place the screen will take.
 */
export function ScreenSkeleton({ placement }: { placement: ScreenPlacement }) {
  const Root = placement === 'window' ? 'main' : 'div';
  return (
    <Root className={cx('screen-skeleton', `screen-skeleton--${placement}`)} aria-busy="true">
      <span className="k-visually-hidden" role="status">
        Loading
      </span>
      <Skeleton shape="title" width="third" />
      <Skeleton shape="control" width="half" />
      <Skeleton shape="block" />
      <SkeletonText lines={3} />
    </Root>
  );
}

import { cx } from '../internal/cx';
import './Skeleton.css';

export type SkeletonShape = 'text' | 'title' | 'block' | 'circle' | 'control';
export type SkeletonWidth = 'full' | 'three-quarters' | 'half' | 'third' | 'quarter';

export interface SkeletonProps {
  shape?: SkeletonShape;
  width?: SkeletonWidth;
  className?: string;
}

/**
 * A grey placeholder while content loads. It is hidden from screen readers: the region
 * that is loading says so (aria-busy, or a Spinner's status).
 */
export function Skeleton({ shape = 'text', width = 'full', className }: SkeletonProps) {
  return (
    <span
      className={cx('k-skeleton', `k-skeleton--${shape}`, `k-skeleton--${width}`, className)}
      aria-hidden="true"
    />
  );
}

const LINE_WIDTHS: readonly SkeletonWidth[] = ['full', 'three-quarters', 'half'];

/** A few lines of placeholder text, the last one shorter. */
export function SkeletonText({ lines = 3, className }: { lines?: number; className?: string }) {
  return (
    <span className={cx('k-skeleton-text', className)} aria-hidden="true">
      {Array.from({ length: lines }, (_, line) => (
        <Skeleton
          key={line}
          width={line === lines - 1 && lines > 1 ? 'half' : (LINE_WIDTHS[line % 2] ?? 'full')}
        />
      ))}
    </span>
  );
}

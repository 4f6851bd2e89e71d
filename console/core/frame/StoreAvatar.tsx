import { cx } from '../../ui';
import { initialOf } from './storeIdentity';
import './StoreAvatar.css';

export interface StoreAvatarProps {
  /** The name whose initial stands in when there is no picture. */
  name: string;
  imageUrl: string | null;
  size?: 'sm' | 'md' | 'lg';
  className?: string;
}

/** A store logo or a person's picture, else the initial on the brand colour. Decorative. */
export function StoreAvatar({ name, imageUrl, size = 'md', className }: StoreAvatarProps) {
  return (
    <span className={cx('store-avatar', `store-avatar--${size}`, className)} aria-hidden="true">
      {imageUrl === null ? (
        initialOf(name) || '?'
      ) : (
        <img className="store-avatar__image" src={imageUrl} alt="" />
      )}
    </span>
  );
}

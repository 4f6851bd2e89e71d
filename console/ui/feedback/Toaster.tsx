import * as RadixToast from '@radix-ui/react-toast';
import { CircleAlert, CircleCheck, Info, TriangleAlert, X } from 'lucide-react';
import type { ReactNode } from 'react';
import { cx } from '../internal/cx';
import { dismissToast, useToasts, type ToastTone } from './toastStore';
import './Toaster.css';

const ICONS: Record<ToastTone, ReactNode> = {
  neutral: null,
  success: <CircleCheck />,
  info: <Info />,
  warning: <TriangleAlert />,
  danger: <CircleAlert />,
};

/**
 * Shows the toasts raised with `toast()`. Mount it once near the root. F8 moves focus to
 * the toasts; each can be swiped or closed, and hover or focus pauses its timer.
 */
export function Toaster() {
  const toasts = useToasts();
  return (
    <RadixToast.Provider swipeDirection="right" label="Notifications">
      {toasts.map((item) => (
        <RadixToast.Root
          key={item.id}
          className={cx('k-toast', `k-toast--${item.tone}`)}
          open={item.open}
          duration={item.duration}
          // Failures interrupt the screen reader; everything else waits its turn.
          type={item.tone === 'danger' ? 'foreground' : 'background'}
          onOpenChange={(open) => {
            if (!open) dismissToast(item.id);
          }}
        >
          {item.tone !== 'neutral' && (
            <span className="k-toast__icon" aria-hidden="true">
              {ICONS[item.tone]}
            </span>
          )}
          <div className="k-toast__text">
            <RadixToast.Title className="k-toast__title">{item.title}</RadixToast.Title>
            {item.description !== undefined && (
              <RadixToast.Description className="k-toast__description">
                {item.description}
              </RadixToast.Description>
            )}
          </div>
          {item.action !== undefined && (
            <RadixToast.Action
              className="k-toast__action"
              altText={item.action.label}
              onClick={item.action.onAction}
            >
              {item.action.label}
            </RadixToast.Action>
          )}
          <RadixToast.Close className="k-toast__close" aria-label="Dismiss">
            <X aria-hidden="true" />
          </RadixToast.Close>
        </RadixToast.Root>
      ))}
      <RadixToast.Viewport className="k-toaster" />
    </RadixToast.Provider>
  );
}

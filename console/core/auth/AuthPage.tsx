import { ArrowLeft, CircleAlert } from 'lucide-react';
import {
  useId,
  useLayoutEffect,
  useRef,
  type KeyboardEvent,
  type ReactNode,
  type SyntheticEvent,
} from 'react';
import { IconButton, cx } from '../../ui';
import './AuthPage.css';

// Radix keeps hidden native inputs beside its radios and checkboxes; they are not fields.
const REACHABLE = ':not(:disabled):not([aria-hidden="true"])';
const FIRST_FIELD = ['input', 'textarea', '[role="radio"]', '[role="checkbox"]']
  .map((control) => control + REACHABLE)
  .join(', ');
const FOCUSABLE = `${FIRST_FIELD}, button${REACHABLE}, [tabindex="0"]`;

export interface AuthPageProps {
  /** A line break in the title is kept as one. */
  title: string;
  subtitle?: ReactNode;
  /** Shows a back button. */
  onBack?: () => void;
  /** Shows a progress bar at (step + 1) / count. */
  progress?: { step: number; count: number };
  /** A failure of the whole form, such as the backend's answer; read out when it appears. */
  error?: string | null;
  /** Focus moves to the first field whenever this changes (a new step, a new view). */
  focusKey?: string | number;
  /** Bumped after a submit that failed validation: focus moves to the first invalid field. */
  invalidKey?: number;
  /** Makes the fields and actions one form, so Enter submits it. */
  onSubmit?: () => void;
  /** A picture above the title, such as a store's logo. */
  media?: ReactNode;
  children?: ReactNode;
  /** The form's buttons, under its fields. */
  actions?: ReactNode;
  /** Links under the form. */
  footer?: ReactNode;
}

/** One screen of the authentication group: heading, fields, buttons and links. */
export function AuthPage({
  title,
  subtitle,
  onBack,
  progress,
  error,
  focusKey,
  invalidKey,
  onSubmit,
  media,
  children,
  actions,
  footer,
}: AuthPageProps) {
  const bodyRef = useRef<HTMLDivElement>(null);
  const fieldAlertRef = useRef<HTMLParagraphElement>(null);
  const titleId = `auth-page${useId().replace(/:/g, '')}`;

  // Before paint, so that keys pressed right after a step changes reach the new field.
  // The field alert belongs to the fields it read out; a new step has other fields, and a
  // message left in it would still be read there.
  useLayoutEffect(() => {
    bodyRef.current?.querySelector<HTMLElement>(FIRST_FIELD)?.focus();
    if (fieldAlertRef.current !== null) fieldAlertRef.current.textContent = '';
  }, [focusKey]);

  // Focus on the field reads its message; when focus was there already, the alert does.
  useLayoutEffect(() => {
    if (invalidKey === undefined || invalidKey === 0) return;
    const invalid = bodyRef.current?.querySelector<HTMLElement>('[aria-invalid="true"]');
    const target =
      invalid?.matches(FOCUSABLE) === true
        ? invalid
        : invalid?.querySelector<HTMLElement>(FOCUSABLE);
    target?.focus();
    if (fieldAlertRef.current !== null) {
      fieldAlertRef.current.textContent = describedText(invalid);
    }
  }, [invalidKey]);

  const handleSubmit = (event: SyntheticEvent<HTMLFormElement>) => {
    event.preventDefault();
    onSubmit?.();
  };

  // Radios and checkboxes swallow Enter; in these forms Enter still means "go on".
  const handleKeyDown = (event: KeyboardEvent<HTMLFormElement>) => {
    if (event.key !== 'Enter' || !(event.target instanceof Element)) return;
    if (event.target.matches('[role="radio"], [role="checkbox"]')) {
      event.preventDefault();
      event.currentTarget.requestSubmit();
    }
  };

  const body = (
    <>
      <div className="auth-page__fields">{children}</div>
      <p ref={fieldAlertRef} role="alert" className="k-visually-hidden" />
      <div
        role="alert"
        className={cx('auth-page__alert', hasText(error) && 'auth-page__alert--shown')}
      >
        {hasText(error) && (
          <>
            <CircleAlert className="auth-page__alert-icon" aria-hidden="true" />
            <span>{error}</span>
          </>
        )}
      </div>
      {actions !== undefined && <div className="auth-page__actions">{actions}</div>}
    </>
  );

  return (
    <section className="auth-page" aria-labelledby={titleId}>
      {(onBack !== undefined || progress !== undefined) && (
        <div className="auth-page__top">
          {onBack !== undefined ? (
            <IconButton aria-label="Back" icon={<ArrowLeft />} onClick={onBack} />
          ) : (
            <span className="auth-page__top-spacer" />
          )}
          {progress !== undefined && (
            <progress
              className="auth-page__progress"
              value={progress.step + 1}
              max={progress.count}
              aria-label={`Step ${progress.step + 1} of ${progress.count}`}
            />
          )}
        </div>
      )}
      {media !== undefined && <div className="auth-page__media">{media}</div>}
      <header className="auth-page__heading">
        <h1 id={titleId} className="auth-page__title">
          {title}
        </h1>
        {subtitle !== undefined && <p className="auth-page__subtitle">{subtitle}</p>}
      </header>
      {/* A page with nothing but its heading (a refused invitation) has no body at all. */}
      {(children !== undefined || actions !== undefined || onSubmit !== undefined) && (
        <div ref={bodyRef} className="auth-page__body">
          {onSubmit !== undefined ? (
            <form
              className="auth-page__form"
              noValidate
              onSubmit={handleSubmit}
              onKeyDown={handleKeyDown}
            >
              {body}
            </form>
          ) : (
            body
          )}
        </div>
      )}
      {footer !== undefined && <footer className="auth-page__footer">{footer}</footer>}
    </section>
  );
}

/** The text of whatever describes an element: its validation message. */
function describedText(element: Element | null | undefined): string {
  const ids = element?.getAttribute('aria-describedby')?.split(' ') ?? [];
  return ids.map((id) => document.getElementById(id)?.textContent ?? '').join(' ');
}

function hasText(text: string | null | undefined): text is string {
  return text !== undefined && text !== null && text !== '';
}

/** A line of the footer: a question and the link that answers it. */
export function AuthFooterLine({ children }: { children: ReactNode }) {
  return <p className="auth-page__footer-line">{children}</p>;
}

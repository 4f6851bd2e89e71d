import { CircleAlert, CircleCheck, Printer } from 'lucide-react';
import { Button, Card, cx } from '../../ui';
import { TEST_PAGE_SENT_MESSAGE } from '../printRoute';
import './TestPageCard.css';

export interface TestPageCardProps {
  sending: boolean;
  /** The last test's message ("Test page sent. ..." or "Could not print: ..."), if any. */
  result: string | null;
  disabled: boolean;
  onSend: () => void;
}

/** "Print test page" and what came of it. */
export function TestPageCard({ sending, result, disabled, onSend }: TestPageCardProps) {
  const sent = result === TEST_PAGE_SENT_MESSAGE;
  return (
    <Card>
      <div className="test-page">
        <Button
          icon={<Printer />}
          disabled={disabled}
          // Stays focusable while sending, so the keyboard user keeps their place.
          aria-disabled={sending || undefined}
          aria-busy={sending || undefined}
          onClick={() => {
            if (!sending) onSend();
          }}
        >
          {sending ? 'Sending...' : 'Print test page'}
        </Button>
        <p
          className={cx(
            'test-page__result',
            result !== null && (sent ? 'test-page__result--sent' : 'test-page__result--failed'),
          )}
          role="status"
        >
          {result !== null && (
            <>
              {sent ? <CircleCheck aria-hidden="true" /> : <CircleAlert aria-hidden="true" />}
              <span>{result}</span>
            </>
          )}
        </p>
      </div>
    </Card>
  );
}

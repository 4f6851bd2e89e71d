import { useState } from 'react';
import { Button, CODE_LENGTH, CodeInput } from '../../ui';
import { AuthPage, type AuthPageProps } from './AuthPage';
import { resendLabel } from './resendCooldown';

export interface CodeStepProps extends Pick<
  AuthPageProps,
  'title' | 'subtitle' | 'onBack' | 'progress' | 'footer'
> {
  /** Why the last code was refused or could not be sent. */
  error: string | null;
  verifying: boolean;
  /** Runs when the sixth digit is entered, and on "Verify". */
  onVerify: (code: string) => void;
  /** Seconds before another code may be sent. */
  secondsLeft: number;
  resending: boolean;
  onResend: () => void;
}

/**
 * The step that checks the six-digit code e-mailed to the person. Give it a new `key` to
 * start again with empty boxes.
 */
export function CodeStep({
  error,
  verifying,
  onVerify,
  secondsLeft,
  resending,
  onResend,
  ...page
}: CodeStepProps) {
  const [code, setCode] = useState('');
  const complete = code.length === CODE_LENGTH;

  const verify = (entered: string) => {
    if (!verifying && entered.length === CODE_LENGTH) onVerify(entered);
  };

  return (
    <AuthPage
      {...page}
      onSubmit={() => {
        verify(code);
      }}
      actions={
        <>
          <Button
            type="submit"
            variant="primary"
            size="lg"
            fullWidth
            disabled={!complete}
            loading={verifying}
          >
            Verify
          </Button>
          <Button
            variant="ghost"
            fullWidth
            disabled={secondsLeft > 0 || verifying}
            loading={resending}
            onClick={onResend}
          >
            {resendLabel(secondsLeft)}
          </Button>
        </>
      }
    >
      <CodeInput
        label="Verification code"
        error={error ?? undefined}
        onChange={setCode}
        onComplete={verify}
      />
      <p role="alert" className="k-visually-hidden">
        {error}
      </p>
    </AuthPage>
  );
}

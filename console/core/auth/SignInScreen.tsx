import { useState } from 'react';
import { Link, useLocation } from 'react-router';
import { Button, TextField } from '../../ui';
import type { SignInResult } from '../session/sessionRecords';
import { AuthFooterLine, AuthPage } from './AuthPage';
import { CodeStep } from './CodeStep';
import { emailError } from './fields';
import { authHandoff, FORGOT_PASSWORD_PATH, PASSWORD_RESET_DONE, REGISTER_PATH } from './routes';
import {
  SIGN_IN_STEP_COUNT,
  checkPassword,
  passwordError,
  sendSignInCode,
  signInHeading,
  verifySignInCode,
  type SignInStep,
} from './signIn';
import { useLeaveScreen } from './useLeaveScreen';
import { useResendCooldown } from './useResendCooldown';

/**
 * Sign-in: the e-mail, the password, then the e-mailed code. The session starts once the
 * code is verified; the authentication group's redirect then takes the seller in.
 */
export function SignInScreen() {
  const leave = useLeaveScreen();
  const cooldown = useResendCooldown();
  const handoff = authHandoff(useLocation().state);
  const [step, setStep] = useState<SignInStep>(0);
  const [email, setEmail] = useState(handoff.email);
  const [password, setPassword] = useState('');
  const [fieldError, setFieldError] = useState<string | null>(null);
  const [invalidKey, setInvalidKey] = useState(0);
  const [signInError, setSignInError] = useState<string | null>(null);
  const [codeError, setCodeError] = useState<string | null>(null);
  const [pending, setPending] = useState<SignInResult | null>(null);
  const [busy, setBusy] = useState(false);
  const [resending, setResending] = useState(false);
  const [codeRound, setCodeRound] = useState(0);

  const heading = signInHeading(step, email);
  const progress = { step, count: SIGN_IN_STEP_COUNT };

  const showFieldError = (message: string) => {
    setFieldError(message);
    setInvalidKey((key) => key + 1);
  };

  const goTo = (next: SignInStep) => {
    setFieldError(null);
    setStep(next);
  };

  const continueWithEmail = () => {
    const error = emailError(email);
    if (error !== null) showFieldError(error);
    else goTo(1);
  };

  const signIn = async () => {
    if (busy) return;
    const error = passwordError(password);
    if (error !== null) {
      showFieldError(error);
      return;
    }
    setBusy(true);
    setSignInError(null);
    setCodeError(null);
    const outcome = await checkPassword(email, password);
    setBusy(false);
    if (outcome.kind === 'refused') setSignInError(outcome.signInError);
    else if (outcome.kind === 'codeNotSent') setCodeError(outcome.codeError);
    else {
      setPending(outcome.pending);
      cooldown.start();
      setCodeRound((round) => round + 1);
      goTo(2);
    }
  };

  const verify = async (code: string) => {
    if (pending === null || busy) return;
    setBusy(true);
    setCodeError(null);
    const error = await verifySignInCode(email, code, pending);
    // On success the session has started and this screen is on its way out.
    if (error !== null) {
      setCodeError(error);
      setBusy(false);
    }
  };

  const resend = async () => {
    if (busy || resending) return;
    setResending(true);
    const error = await sendSignInCode(email);
    setResending(false);
    setCodeError(error);
    if (error === null) {
      cooldown.start();
      setCodeRound((round) => round + 1);
    }
  };

  const back = () => {
    if (step === 2) {
      setCodeError(null);
      setCodeRound((round) => round + 1);
      goTo(1);
    } else if (step === 1) {
      setSignInError(null);
      setCodeError(null);
      setPending(null);
      goTo(0);
    } else {
      leave?.();
    }
  };

  const footer = (
    <>
      {step < 2 && (
        <AuthFooterLine>
          <Link className="auth-link" to={FORGOT_PASSWORD_PATH} state={{ email: email.trim() }}>
            Forgot password?
          </Link>
        </AuthFooterLine>
      )}
      <AuthFooterLine>
        <span>New to Kovrin?</span>
        <Link className="auth-link" to={REGISTER_PATH} replace>
          Create an account
        </Link>
      </AuthFooterLine>
    </>
  );

  if (step === 2) {
    return (
      <CodeStep
        key={codeRound}
        {...heading}
        progress={progress}
        onBack={back}
        footer={footer}
        error={codeError}
        verifying={busy}
        onVerify={(code) => void verify(code)}
        secondsLeft={cooldown.secondsLeft}
        resending={resending}
        onResend={() => void resend()}
      />
    );
  }

  return (
    <AuthPage
      {...heading}
      progress={progress}
      onBack={step === 0 && leave === null ? undefined : back}
      focusKey={step}
      invalidKey={invalidKey}
      error={step === 1 ? (signInError ?? codeError) : null}
      onSubmit={step === 0 ? continueWithEmail : () => void signIn()}
      footer={footer}
      actions={
        <Button type="submit" variant="primary" size="lg" fullWidth loading={busy}>
          {step === 0 ? 'Continue' : 'Sign In'}
        </Button>
      }
    >
      {step === 0 && handoff.passwordReset && (
        <p className="auth-page__note" role="status">
          {PASSWORD_RESET_DONE}
        </p>
      )}
      {step === 0 ? (
        <TextField
          key="email"
          label="Email address"
          type="email"
          autoComplete="username"
          placeholder="you@example.com"
          value={email}
          error={fieldError ?? undefined}
          onChange={(event) => {
            setEmail(event.target.value);
            setFieldError(null);
          }}
        />
      ) : (
        <TextField
          key="password"
          label="Password"
          type="password"
          autoComplete="current-password"
          placeholder="Enter your password"
          value={password}
          error={fieldError ?? undefined}
          onChange={(event) => {
            setPassword(event.target.value);
            setFieldError(null);
          }}
        />
      )}
    </AuthPage>
  );
}

import { useState } from 'react';
import { Link, useLocation, useNavigate } from 'react-router';
import { Button, TextField } from '../../ui';
import { authAPI } from '../api/facades/authAPI';
import { AuthFooterLine, AuthPage } from './AuthPage';
import { failureText } from './authErrors';
import { emailError } from './fields';
import { SEND_RESET_CODE_FAILED } from './passwordReset';
import { authHandoff, LOGIN_PATH, resetPasswordPath } from './routes';
import { useLeaveScreen } from './useLeaveScreen';

/** Asks for a password reset code by e-mail, then leads on to the reset screen. */
export function ForgotPasswordScreen() {
  const navigate = useNavigate();
  const leave = useLeaveScreen();
  const handed = authHandoff(useLocation().state).email;
  const [email, setEmail] = useState(handed);
  const [fieldError, setFieldError] = useState<string | null>(null);
  const [invalidKey, setInvalidKey] = useState(0);
  const [requestError, setRequestError] = useState<string | null>(null);
  const [sent, setSent] = useState(false);
  const [busy, setBusy] = useState(false);

  const sendCode = async () => {
    if (busy) return;
    const error = emailError(email);
    if (error !== null) {
      setFieldError(error);
      setInvalidKey((key) => key + 1);
      return;
    }
    setBusy(true);
    setRequestError(null);
    try {
      await authAPI.forgotPassword({ email: email.trim() });
      setSent(true);
    } catch (failure) {
      setRequestError(failureText(failure, SEND_RESET_CODE_FAILED));
    } finally {
      setBusy(false);
    }
  };

  const footer = (
    <AuthFooterLine>
      <span>Remember your password?</span>
      <Link className="auth-link" to={LOGIN_PATH} replace>
        Log in
      </Link>
    </AuthFooterLine>
  );

  if (sent) {
    return (
      <AuthPage
        title={'Check your\nemail'}
        subtitle="We sent a reset code to your email. Enter it on the next screen."
        onBack={leave ?? undefined}
        focusKey="sent"
        error={requestError}
        footer={footer}
        actions={
          <>
            <Button
              variant="primary"
              size="lg"
              fullWidth
              autoFocus
              onClick={() => void navigate(resetPasswordPath(email.trim()))}
            >
              Enter Reset Code
            </Button>
            <Button variant="ghost" fullWidth loading={busy} onClick={() => void sendCode()}>
              Resend Code
            </Button>
          </>
        }
      >
        <p className="auth-page__note">
          Code sent to <strong>{email.trim()}</strong>
        </p>
      </AuthPage>
    );
  }

  return (
    <AuthPage
      title={'Forgot\npassword?'}
      subtitle="No worries. Enter your email and we'll send you a reset code."
      onBack={leave ?? undefined}
      invalidKey={invalidKey}
      error={requestError}
      onSubmit={() => void sendCode()}
      footer={footer}
      actions={
        <Button type="submit" variant="primary" size="lg" fullWidth loading={busy}>
          Send Reset Code
        </Button>
      }
    >
      <TextField
        label="Email address"
        type="email"
        autoComplete="email"
        placeholder="you@example.com"
        value={email}
        error={fieldError ?? undefined}
        onChange={(event) => {
          setEmail(event.target.value);
          setFieldError(null);
        }}
      />
    </AuthPage>
  );
}

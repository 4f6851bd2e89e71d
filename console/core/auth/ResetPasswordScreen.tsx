import { useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { Button, TextField } from '../../ui';
import { authAPI } from '../api/facades/authAPI';
import { AuthPage } from './AuthPage';
import { failureText } from './authErrors';
import {
  RESET_FAILED,
  resetBody,
  resetErrors,
  type ResetErrors,
  type ResetForm,
} from './passwordReset';
import { LOGIN_PATH } from './routes';
import { useLeaveScreen } from './useLeaveScreen';

const EMPTY_FORM: ResetForm = { code: '', new_password: '', confirm_password: '' };

/** Sets a new password with the e-mailed reset code; the address comes in the link. */
export function ResetPasswordScreen() {
  const navigate = useNavigate();
  const leave = useLeaveScreen();
  const [params] = useSearchParams();
  const email = params.get('email');
  const [form, setForm] = useState<ResetForm>(EMPTY_FORM);
  const [errors, setErrors] = useState<ResetErrors>({});
  const [invalidKey, setInvalidKey] = useState(0);
  const [requestError, setRequestError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const update = (field: keyof ResetForm, value: string) => {
    setForm((current) => ({ ...current, [field]: value }));
    setErrors((current) => ({ ...current, [field]: undefined }));
  };

  const reset = async () => {
    if (busy) return;
    const found = resetErrors(form);
    if (Object.keys(found).length > 0) {
      setErrors(found);
      setInvalidKey((key) => key + 1);
      return;
    }
    setBusy(true);
    setRequestError(null);
    try {
      await authAPI.resetPassword(resetBody(email, form));
      void navigate(LOGIN_PATH, {
        replace: true,
        state: { email: email ?? '', passwordReset: true },
      });
    } catch (failure) {
      setRequestError(failureText(failure, RESET_FAILED));
      setBusy(false);
    }
  };

  return (
    <AuthPage
      title="Reset password"
      onBack={leave ?? undefined}
      invalidKey={invalidKey}
      error={requestError}
      onSubmit={() => void reset()}
      actions={
        <Button type="submit" variant="primary" size="lg" fullWidth loading={busy}>
          Reset Password
        </Button>
      }
    >
      <TextField
        label="Reset code"
        autoComplete="one-time-code"
        inputMode="numeric"
        value={form.code}
        error={errors.code}
        onChange={(event) => {
          update('code', event.target.value);
        }}
      />
      <TextField
        label="New password"
        type="password"
        autoComplete="new-password"
        value={form.new_password}
        error={errors.new_password}
        onChange={(event) => {
          update('new_password', event.target.value);
        }}
      />
      <TextField
        label="Confirm new password"
        type="password"
        autoComplete="new-password"
        value={form.confirm_password}
        error={errors.confirm_password}
        onChange={(event) => {
          update('confirm_password', event.target.value);
        }}
      />
    </AuthPage>
  );
}

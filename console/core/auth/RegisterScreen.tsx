import { useState } from 'react';
import { Link } from 'react-router';
import { Button } from '../../ui';
import { completeLogin } from '../session/authStore';
import { AuthFooterLine, AuthPage } from './AuthPage';
import { CodeStep } from './CodeStep';
import { createAccount } from './createAccount';
import { sendVerificationCode, verifyEmail } from './emailVerification';
import {
  EMPTY_REGISTRATION,
  REGISTRATION_STEP_COUNT,
  canContinue,
  firstStepWithError,
  nextStep,
  previousStep,
  registrationHeading,
  stepErrors,
  submitLabel,
  type RegistrationErrors,
  type RegistrationField,
  type RegistrationForm,
  type RegistrationStep,
} from './registration';
import { RegistrationFields } from './RegistrationFields';
import { AFTER_REGISTRATION_PATH, LOGIN_PATH } from './routes';
import { goAfterSignIn } from './signInDestination';
import { useLeaveScreen } from './useLeaveScreen';
import { useResendCooldown } from './useResendCooldown';
import './RegisterScreen.css';

/**
 * The registration wizard: e-mail, its code, then the person, the store and a password.
 * One form runs through all the steps; the account is created after the last.
 */
export function RegisterScreen() {
  const leave = useLeaveScreen();
  const cooldown = useResendCooldown();
  const [step, setStep] = useState<RegistrationStep>(0);
  const [form, setForm] = useState<RegistrationForm>(EMPTY_REGISTRATION);
  const [errors, setErrors] = useState<RegistrationErrors>({});
  const [invalidKey, setInvalidKey] = useState(0);
  const [formError, setFormError] = useState<string | null>(null);
  const [codeError, setCodeError] = useState<string | null>(null);
  const [codeRound, setCodeRound] = useState(0);
  const [busy, setBusy] = useState(false);
  const [resending, setResending] = useState(false);

  const heading = registrationHeading(step, form.email);
  const progress = { step, count: REGISTRATION_STEP_COUNT };

  const goTo = (next: RegistrationStep) => {
    setErrors({});
    setFormError(null);
    setStep(next);
  };

  const showErrors = (found: RegistrationErrors) => {
    setErrors(found);
    setInvalidKey((key) => key + 1);
  };

  const update = <Field extends RegistrationField>(
    field: Field,
    value: RegistrationForm[Field],
  ) => {
    setForm((current) => ({ ...current, [field]: value }));
    setErrors((current) => (field in current ? { ...current, [field]: undefined } : current));
  };

  const restartCode = () => {
    cooldown.start();
    setCodeError(null);
    setCodeRound((round) => round + 1);
  };

  const sendCode = async () => {
    setBusy(true);
    const error = await sendVerificationCode(form.email);
    setBusy(false);
    if (error !== null) {
      setFormError(error);
      return;
    }
    restartCode();
    goTo(1);
  };

  const create = async () => {
    setBusy(true);
    setFormError(null);
    const outcome = await createAccount(form);
    if (outcome.kind === 'created') {
      // The authentication group's redirect follows as soon as the session starts.
      goAfterSignIn(AFTER_REGISTRATION_PATH);
      completeLogin(outcome.session);
      return;
    }
    setBusy(false);
    if (outcome.kind === 'failed') {
      setFormError(outcome.error);
      return;
    }
    const stepWithError = firstStepWithError(outcome.errors);
    if (stepWithError !== null && stepWithError !== step) goTo(stepWithError);
    showErrors(outcome.errors);
  };

  const submit = () => {
    if (busy || !canContinue(step, form)) return;
    const found = stepErrors(step, form);
    if (Object.keys(found).length > 0) {
      showErrors(found);
      return;
    }
    const next = nextStep(step);
    if (step === 0) void sendCode();
    else if (next === null) void create();
    else goTo(next);
  };

  const verify = async (code: string) => {
    if (busy) return;
    setBusy(true);
    setCodeError(null);
    const error = await verifyEmail(form.email, code);
    setBusy(false);
    if (error === null) goTo(2);
    else setCodeError(error);
  };

  const resend = async () => {
    if (busy || resending) return;
    setResending(true);
    const error = await sendVerificationCode(form.email);
    setResending(false);
    if (error === null) restartCode();
    else setCodeError(error);
  };

  const back = () => {
    const previous = previousStep(step);
    if (previous === null) {
      leave?.();
      return;
    }
    if (step === 1) {
      setCodeError(null);
      setCodeRound((round) => round + 1);
    }
    goTo(previous);
  };

  const footer = (
    <AuthFooterLine>
      <span>Already have an account?</span>
      <Link className="auth-link" to={LOGIN_PATH} replace>
        Log in
      </Link>
    </AuthFooterLine>
  );

  if (step === 1) {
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
      onBack={back}
      focusKey={step}
      invalidKey={invalidKey}
      error={formError}
      onSubmit={submit}
      footer={footer}
      actions={
        <Button
          type="submit"
          variant="primary"
          size="lg"
          fullWidth
          disabled={!canContinue(step, form)}
          loading={busy}
        >
          {submitLabel(step)}
        </Button>
      }
    >
      <RegistrationFields key={step} step={step} form={form} errors={errors} onChange={update} />
    </AuthPage>
  );
}

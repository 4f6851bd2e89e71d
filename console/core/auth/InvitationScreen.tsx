import { useEffect, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router';
import { Button, Spinner, TextField } from '../../ui';
import { cancelTimer, startTimer } from '../platform/clock';
import { loginAsStaff } from '../session/authStore';
import { invitedAsText } from '../session/staffPermissions';
import { AuthFooterLine, AuthPage } from './AuthPage';
import { CodeStep } from './CodeStep';
import { sendVerificationCode, verifyEmail } from './emailVerification';
import {
  acceptInvitation,
  invitationAccountError,
  joinTitle,
  loadInvitation,
  type Invitation,
  type InvitationAccountForm,
  type InvitationRefusal,
  type InvitationView,
} from './invitation';
import { LOGIN_PATH } from './routes';
import { HOME_PATH } from './signInDestination';
import { useLeaveScreen } from './useLeaveScreen';
import { useResendCooldown } from './useResendCooldown';
import './InvitationScreen.css';

/** How long the welcome shows before the console opens. */
export const WELCOME_MS = 1500;

/** A staff invitation opened from its link, reachable signed in or not. */
export function InvitationScreen() {
  const { token = '' } = useParams();
  const [view, setView] = useState<{ token: string; view: InvitationView } | null>(null);

  useEffect(() => {
    let current = true;
    void loadInvitation(token).then((loaded) => {
      if (current) setView({ token, view: loaded });
    });
    return () => {
      current = false;
    };
  }, [token]);

  // A link to another invitation shows "loading" again rather than the old answer.
  if (view?.token !== token) {
    return (
      <AuthPage title="Loading invitation...">
        <Spinner label="Loading invitation..." />
      </AuthPage>
    );
  }
  if (view.view.kind === 'refused') return <RefusedInvitation refusal={view.view.refusal} />;
  return <JoinStore key={token} token={token} invitation={view.view.invitation} />;
}

function SignInLink() {
  return (
    <AuthFooterLine>
      <span>Already have an account?</span>
      <Link className="auth-link" to={LOGIN_PATH}>
        Log in
      </Link>
    </AuthFooterLine>
  );
}

function RefusedInvitation({ refusal }: { refusal: InvitationRefusal }) {
  const navigate = useNavigate();
  return (
    <AuthPage
      title={refusal.title}
      subtitle={refusal.message}
      footer={<SignInLink />}
      actions={
        refusal.offerSignIn ? (
          <Button
            variant="primary"
            size="lg"
            fullWidth
            autoFocus
            onClick={() => void navigate(LOGIN_PATH)}
          >
            Go to sign in
          </Button>
        ) : undefined
      }
    />
  );
}

const EMPTY_ACCOUNT: InvitationAccountForm = {
  first_name: '',
  last_name: '',
  password: '',
  confirm_password: '',
};

type JoinStep = 0 | 1 | 2;

function JoinStore({ token, invitation }: { token: string; invitation: Invitation }) {
  const navigate = useNavigate();
  const leave = useLeaveScreen();
  const [step, setStep] = useState<JoinStep>(0);
  const [account, setAccount] = useState<InvitationAccountForm>(EMPTY_ACCOUNT);
  const [formError, setFormError] = useState<string | null>(null);
  const [codeError, setCodeError] = useState<string | null>(null);
  const [codeRound, setCodeRound] = useState(0);
  const cooldown = useResendCooldown();
  const [busy, setBusy] = useState(false);
  const [resending, setResending] = useState(false);
  const [welcomed, setWelcomed] = useState(false);

  useEffect(() => {
    if (!welcomed) return undefined;
    const timer = startTimer(WELCOME_MS, () => {
      void navigate(HOME_PATH, { replace: true });
    });
    return () => {
      cancelTimer(timer);
    };
  }, [welcomed, navigate]);

  const storeLogo =
    invitation.storeLogoUrl === null ? undefined : (
      <img className="invitation__logo" src={invitation.storeLogoUrl} alt="" />
    );

  const goTo = (next: JoinStep) => {
    setFormError(null);
    setStep(next);
  };

  const sendCode = async (): Promise<string | null> => {
    const error = await sendVerificationCode(invitation.email);
    if (error === null) {
      cooldown.start();
      setCodeError(null);
      setCodeRound((round) => round + 1);
    }
    return error;
  };

  const start = async () => {
    if (busy) return;
    setBusy(true);
    const error = await sendCode();
    setBusy(false);
    if (error === null) goTo(1);
    else setFormError(error);
  };

  const verify = async (code: string) => {
    if (busy) return;
    setBusy(true);
    setCodeError(null);
    const error = await verifyEmail(invitation.email, code);
    setBusy(false);
    if (error === null) goTo(2);
    else setCodeError(error);
  };

  const resend = async () => {
    if (busy || resending) return;
    setResending(true);
    const error = await sendCode();
    setResending(false);
    if (error !== null) setCodeError(error);
  };

  const accept = async () => {
    if (busy) return;
    const error = invitationAccountError(account);
    if (error !== null) {
      setFormError(error);
      return;
    }
    setBusy(true);
    setFormError(null);
    const outcome = await acceptInvitation(token, account);
    setBusy(false);
    if (outcome.kind === 'failed') {
      setFormError(outcome.error);
      return;
    }
    const { session } = outcome;
    loginAsStaff(session.token, session.staff, session.seller);
    setWelcomed(true);
  };

  const back = () => {
    if (step === 2) goTo(1);
    else if (step === 1) {
      setCodeError(null);
      setCodeRound((round) => round + 1);
      goTo(0);
    } else leave?.();
  };

  const storeName = invitation.storeName ?? 'store';

  if (welcomed) {
    return (
      <AuthPage title={`Welcome to ${storeName}`} media={storeLogo}>
        <p className="auth-page__note" role="status">
          Redirecting to the dashboard...
        </p>
      </AuthPage>
    );
  }

  if (step === 1) {
    return (
      <CodeStep
        key={codeRound}
        title={'Verify your\nemail'}
        subtitle={`We sent a code to ${invitation.email}`}
        onBack={back}
        error={codeError}
        verifying={busy}
        onVerify={(code) => void verify(code)}
        secondsLeft={cooldown.secondsLeft}
        resending={resending}
        onResend={() => void resend()}
      />
    );
  }

  if (step === 2) {
    const field = (name: keyof InvitationAccountForm) => ({
      value: account[name],
      onChange: (event: { target: { value: string } }) => {
        setAccount((current) => ({ ...current, [name]: event.target.value }));
      },
    });
    return (
      <AuthPage
        title={'Create your\naccount'}
        media={storeLogo}
        onBack={back}
        focusKey={step}
        error={formError}
        onSubmit={() => void accept()}
        actions={
          <Button type="submit" variant="primary" size="lg" fullWidth loading={busy}>
            Create account
          </Button>
        }
      >
        <TextField label="First name" autoComplete="given-name" {...field('first_name')} />
        <TextField label="Last name" autoComplete="family-name" {...field('last_name')} />
        <TextField
          label="Password"
          type="password"
          autoComplete="new-password"
          {...field('password')}
        />
        <TextField
          label="Confirm password"
          type="password"
          autoComplete="new-password"
          {...field('confirm_password')}
        />
      </AuthPage>
    );
  }

  return (
    <AuthPage
      title={joinTitle(invitation.storeName)}
      subtitle="Verify your email to get started"
      media={storeLogo}
      onBack={leave ?? undefined}
      focusKey={step}
      error={formError}
      onSubmit={() => void start()}
      footer={<SignInLink />}
      actions={
        <Button type="submit" variant="primary" size="lg" fullWidth autoFocus loading={busy}>
          Continue
        </Button>
      }
    >
      <p className="auth-page__note">
        You&apos;ve been invited as{' '}
        <strong>{invitedAsText(invitation.role ?? 'staff', invitation.permissions)}</strong>
      </p>
    </AuthPage>
  );
}

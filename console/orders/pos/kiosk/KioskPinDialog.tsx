import { Delete } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { Button, Dialog, IconButton } from '../../../ui';
import {
  cancelInterval,
  cancelTimer,
  startInterval,
  startTimer,
  type TimerId,
} from '../../../core/platform/clock';
import {
  NO_EXIT_PIN,
  PIN_LENGTH,
  PIN_SUBMIT_DELAY_MS,
  appendPinDigit,
  hasExitPin,
  kioskExitGuard,
  lockoutText,
  startKiosk,
} from './kioskPin';
import { startNewSale } from '../tillStore';
import './kiosk.css';

/** Which way the dialog leads: into kiosk mode from the till, or out of it (staff exit). */
export type KioskPinFlow = 'start' | 'exit';

type Step = 'ask' | 'set' | 'confirm' | 'exit';

const SOMETHING_WRONG = 'Something went wrong. Try again.';
const MISMATCH = "PINs didn't match. Start again.";
const WRONG_PIN = 'Wrong PIN. Try again.';

const TITLES: Record<Step, string> = {
  ask: 'Start kiosk mode?',
  set: 'Set exit PIN',
  confirm: 'Confirm PIN',
  exit: 'Staff exit',
};

const DESCRIPTIONS: Record<Step, string> = {
  ask: 'The till locks into a customer self-checkout screen. Exiting requires your PIN.',
  set: "Choose a 4-digit PIN you'll use to exit kiosk mode.",
  confirm: 'Enter the same 4 digits again.',
  exit: 'Enter your PIN to exit kiosk mode.',
};

const KEYS = ['1', '2', '3', '4', '5', '6', '7', '8', '9'] as const;

/** Four dots and a keypad; also takes digits and Backspace from a keyboard. */
function PinPad({
  onComplete,
  message,
  disabled,
}: {
  onComplete: (pin: string) => void;
  message: string | null;
  disabled: boolean;
}) {
  const [pin, setPin] = useState('');
  // A full pad waits for its PIN to be taken; keys pressed meanwhile would be lost.
  const full = pin.length === PIN_LENGTH;
  // The digits as last pressed, so two quick presses never read a stale render.
  const typed = useRef('');
  const submitTimer = useRef<TimerId | null>(null);

  useEffect(
    () => () => {
      cancelTimer(submitTimer.current);
    },
    [],
  );

  const press = useCallback(
    (key: string) => {
      if (disabled || submitTimer.current !== null) return;
      const current = typed.current;
      const next = key === 'Backspace' ? current.slice(0, -1) : appendPinDigit(current, key);
      if (next === current) return;
      typed.current = next;
      setPin(next);
      if (next.length < PIN_LENGTH) return;
      // The fourth dot fills before the PIN is taken.
      submitTimer.current = startTimer(PIN_SUBMIT_DELAY_MS, () => {
        submitTimer.current = null;
        onComplete(next);
      });
    },
    [disabled, onComplete],
  );

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      if (!/^\d$/.test(event.key) && event.key !== 'Backspace') return;
      event.preventDefault();
      press(event.key);
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
  }, [press]);

  return (
    <div className="kiosk-pin">
      <div
        className="kiosk-pin__dots"
        role="img"
        aria-label={`${pin.length} of ${PIN_LENGTH} digits entered`}
      >
        {Array.from({ length: PIN_LENGTH }, (_, index) => (
          <span
            key={index}
            className={
              index < pin.length ? 'kiosk-pin__dot kiosk-pin__dot--filled' : 'kiosk-pin__dot'
            }
          />
        ))}
      </div>
      <p className="kiosk-pin__message" role="alert">
        {message ?? ''}
      </p>
      <div className="kiosk-pin__keys" role="group" aria-label="PIN keypad">
        {KEYS.map((key) => (
          <Button
            key={key}
            size="till"
            disabled={disabled || full}
            onClick={() => {
              press(key);
            }}
          >
            {key}
          </Button>
        ))}
        <span aria-hidden="true" />
        <Button
          size="till"
          disabled={disabled || full}
          onClick={() => {
            press('0');
          }}
        >
          0
        </Button>
        <IconButton
          size="till"
          variant="ghost"
          aria-label="Delete digit"
          icon={<Delete />}
          disabled={disabled || full}
          onClick={() => {
            press('Backspace');
          }}
        />
      </div>
    </div>
  );
}

/** The lock's countdown, read from the guard each second until it lifts. */
function useLockout(): [number, () => void] {
  const [remainingMs, setRemainingMs] = useState(() => kioskExitGuard.lockRemainingMs());
  const locked = remainingMs > 0;
  useEffect(() => {
    if (!locked) return;
    const interval = startInterval(1000, () => {
      setRemainingMs(kioskExitGuard.lockRemainingMs());
    });
    return () => {
      cancelInterval(interval);
    };
  }, [locked]);
  const refresh = useCallback(() => {
    setRemainingMs(kioskExitGuard.lockRemainingMs());
  }, []);
  return [remainingMs, refresh];
}

/**
 * Starting kiosk mode (choose and confirm an exit PIN, or keep the stored one) and the
 * staff exit out of it.
 */
export function KioskPinDialog({
  flow,
  onClose,
  onStarted,
}: {
  flow: KioskPinFlow;
  onClose: () => void;
  onStarted: () => void;
}) {
  const [step, setStep] = useState<Step>(() =>
    flow === 'exit' ? 'exit' : hasExitPin() ? 'ask' : 'set',
  );
  const [firstPin, setFirstPin] = useState('');
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [resetKey, setResetKey] = useState(0);
  const [lockMs, refreshLock] = useLockout();

  const goTo = (next: Step, text: string | null) => {
    setStep(next);
    setMessage(text);
    setResetKey((key) => key + 1);
  };

  const start = async (newPin: string | null) => {
    setBusy(true);
    try {
      await startKiosk(newPin);
      // The customer's self-checkout starts empty: nothing of the staff member's sale stays.
      startNewSale();
      onStarted();
    } catch (error) {
      setMessage(
        error instanceof Error && error.message === NO_EXIT_PIN ? NO_EXIT_PIN : SOMETHING_WRONG,
      );
      setResetKey((key) => key + 1);
    } finally {
      setBusy(false);
    }
  };

  const exit = async (pin: string) => {
    setBusy(true);
    const outcome = await kioskExitGuard.tryExit(pin);
    setBusy(false);
    if (outcome.kind === 'exited') {
      onClose();
      return;
    }
    refreshLock();
    setMessage(
      outcome.kind === 'wrong' ? WRONG_PIN : outcome.kind === 'failed' ? SOMETHING_WRONG : null,
    );
    setResetKey((key) => key + 1);
  };

  const onPin = (pin: string) => {
    if (step === 'set') {
      setFirstPin(pin);
      goTo('confirm', null);
    } else if (step === 'confirm') {
      if (pin === firstPin) void start(pin);
      else goTo('set', MISMATCH);
    } else if (step === 'exit') {
      void exit(pin);
    }
  };

  const locked = step === 'exit' && lockMs > 0;
  const shown = locked ? lockoutText(lockMs) : message;

  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title={TITLES[step]}
      description={DESCRIPTIONS[step]}
      size="sm"
      className="kiosk-pin-dialog"
      footer={
        step === 'ask' ? (
          <>
            <Button
              onClick={() => {
                goTo('set', null);
              }}
            >
              Use a new PIN
            </Button>
            <Button
              variant="primary"
              loading={busy}
              onClick={() => {
                void start(null);
              }}
            >
              Start kiosk
            </Button>
          </>
        ) : undefined
      }
    >
      {step === 'ask' ? (
        message !== null && (
          <p className="kiosk-pin__message" role="alert">
            {message}
          </p>
        )
      ) : (
        // A new step or a refused PIN starts on an empty pad.
        <PinPad
          key={`${step}-${resetKey}`}
          onComplete={onPin}
          message={shown}
          disabled={busy || locked}
        />
      )}
    </Dialog>
  );
}

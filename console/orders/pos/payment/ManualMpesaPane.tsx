import { Smartphone } from 'lucide-react';
import { TextField } from '../../../ui';
import { mpesaCodeState, typedMpesaCode } from './mpesaCode';

export interface ManualMpesaPaneProps {
  /** The confirmation code as typed; optional. */
  code: string;
  onCodeChange: (code: string) => void;
}

/** M-Pesa while offline: paid to the till or Pochi, recorded by hand with the SMS's code. */
export function ManualMpesaPane({ code, onCodeChange }: ManualMpesaPaneProps) {
  const state = mpesaCodeState(code);
  return (
    <section className="pos-pay__manual" aria-label="M-Pesa">
      <p>
        Ask the customer to pay via M-Pesa till / Pochi, confirm the SMS, then record the payment.
      </p>
      <p className="pos-pay__warning" role="note">
        Unverified: Kovrin can&apos;t confirm this payment while offline. Only record after you see
        the M-Pesa SMS - this sale is fiscalized to KRA when it syncs.
      </p>
      <TextField
        label="M-Pesa code (optional)"
        placeholder="SBK7XYZ123"
        autoComplete="off"
        spellCheck={false}
        value={code}
        onChange={(event) => {
          onCodeChange(typedMpesaCode(event.target.value));
        }}
        {...(state.ok ? {} : { error: state.hint })}
      />
      <div className="pos-pay__stk-off" aria-disabled="true">
        <Smartphone aria-hidden="true" />
        <span>
          <span className="pos-pay__stk-title">Prompt on customer&apos;s phone (STK)</span>
          <span className="pos-pay__stk-hint">Go online to send an M-Pesa prompt</span>
        </span>
      </div>
    </section>
  );
}

import { CheckCircle2, ChevronDown, Circle } from 'lucide-react';
import { useId, useState } from 'react';
import { useNavigate } from 'react-router';
import { cx } from '../../ui';
import { completedCount, isGuideFoldable, progressText, type SetupStep } from './setupGuide';
import './SetupGuide.css';

function StepRow({ step }: { step: SetupStep }) {
  const navigate = useNavigate();
  const content = (
    <>
      {step.completed ? (
        <CheckCircle2 className="setup-step__mark setup-step__mark--done" aria-label="Completed" />
      ) : (
        <Circle className="setup-step__mark" aria-hidden="true" />
      )}
      <span className="setup-step__text">
        <span className="setup-step__title">{step.title}</span>
        {!step.completed && <span className="setup-step__description">{step.description}</span>}
      </span>
    </>
  );
  const { to } = step;
  return (
    <li className={cx('setup-step', step.completed && 'setup-step--done')}>
      {to === null ? (
        <div className="setup-step__body">{content}</div>
      ) : (
        <button type="button" className="setup-step__body" onClick={() => void navigate(to)}>
          {content}
        </button>
      )}
    </li>
  );
}

/** The checklist for a new store; shown by the dashboard while a step is left. */
export function SetupGuide({ steps }: { steps: readonly SetupStep[] }) {
  const foldable = isGuideFoldable(steps);
  const [unfolded, setUnfolded] = useState(false);
  const open = !foldable || unfolded;
  const listId = useId();
  const done = completedCount(steps);

  const heading = (
    <>
      <span className="setup-guide__heading">
        <span className="setup-guide__title">Setup guide</span>
        <span className="setup-guide__subtitle">
          Use this personalized guide to get your store up and running.
        </span>
      </span>
      <span className="setup-guide__progress">
        <span className="setup-guide__count">{progressText(steps)}</span>
        <progress className="setup-guide__bar" value={done} max={steps.length} />
      </span>
      {foldable && (
        <ChevronDown
          className={cx('setup-guide__chevron', open && 'setup-guide__chevron--open')}
          aria-hidden="true"
        />
      )}
    </>
  );

  return (
    <section className="setup-guide" aria-label="Setup guide">
      {foldable ? (
        <button
          type="button"
          className="setup-guide__header setup-guide__header--toggle"
          aria-expanded={open}
          aria-controls={listId}
          onClick={() => {
            setUnfolded((value) => !value);
          }}
        >
          {heading}
        </button>
      ) : (
        <div className="setup-guide__header">{heading}</div>
      )}
      {open && (
        <ol id={listId} className="setup-guide__steps">
          {steps.map((step) => (
            <StepRow key={step.key} step={step} />
          ))}
        </ol>
      )}
    </section>
  );
}

import { useState } from 'react';
import { Button, Card, CodeInput } from '../../../ui';
import { GallerySection, Specimen, ValueReadout } from '../GallerySection';

export function CodeSection() {
  const [typed, setTyped] = useState('');
  const [completed, setCompleted] = useState<string[]>([]);
  const [round, setRound] = useState(0);

  return (
    <GallerySection
      id="code"
      title="Code input"
      description="Six boxes for the code sent by SMS or e-mail. Pasting fills from the current box on; Backspace in an empty box goes back one; a full code submits itself."
    >
      <Specimen label="Verification code" layout="stack">
        <Card className="gallery-panel--narrow">
          <CodeInput
            key={round}
            label="Verification code"
            hint="We sent a 6-digit code to 0712 345 678."
            onChange={setTyped}
            onComplete={(code) => {
              setCompleted((list) => [...list, code]);
            }}
          />
          <div className="gallery-code-status">
            <div>
              <ValueReadout label="Typed" value={JSON.stringify(typed)} testId="code-typed" />
              <ValueReadout
                label="Completed"
                value={JSON.stringify(completed)}
                testId="code-completed"
              />
            </div>
            <Button
              size="sm"
              variant="ghost"
              onClick={() => {
                setRound((value) => value + 1);
                setTyped('');
                setCompleted([]);
              }}
            >
              Start again
            </Button>
          </div>
        </Card>
      </Specimen>
      <Specimen label="Wrong code" layout="stack">
        <Card className="gallery-panel--narrow">
          <CodeInput label="Sign-in code" error="That code is not right. Check the latest SMS." />
        </Card>
      </Specimen>
    </GallerySection>
  );
}

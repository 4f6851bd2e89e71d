import { useEffect, useRef, useState } from 'react';
import { Button, cx, Dialog, Spinner } from '../../../ui';
import { setCameraScanOpen, useCameraScanOpen } from '../tillStore';
import { startCameraSession } from './cameraSession';
import './CameraScanDialog.css';

type CameraPhase = { kind: 'starting' } | { kind: 'scanning' } | { kind: 'failed'; text: string };

const STARTING: CameraPhase = { kind: 'starting' };

/** The live picture and the reading of it; mounted only while the dialog is open. */
function CameraView({ onCode }: { onCode: (code: string) => void }) {
  const videoRef = useRef<HTMLVideoElement>(null);
  const [attempt, setAttempt] = useState(0);
  const [phase, setPhase] = useState<CameraPhase>(STARTING);
  const handler = useRef(onCode);
  useEffect(() => {
    handler.current = onCode;
  }, [onCode]);

  useEffect(() => {
    const video = videoRef.current;
    if (video === null) return;
    return startCameraSession(video, {
      onScanning: () => {
        setPhase({ kind: 'scanning' });
      },
      onCode: (code) => {
        handler.current(code);
      },
      onFailed: (text) => {
        setPhase({ kind: 'failed', text });
      },
    });
  }, [attempt]);

  return (
    <div className="pos-camera">
      <div
        className={cx(
          'pos-camera__viewport',
          phase.kind === 'failed' && 'pos-camera__viewport--off',
        )}
      >
        <video ref={videoRef} className="pos-camera__video" muted playsInline aria-hidden="true" />
        {phase.kind === 'scanning' && <span className="pos-camera__aim" aria-hidden="true" />}
        {phase.kind === 'starting' && (
          <span className="pos-camera__starting">
            <Spinner size="lg" />
          </span>
        )}
      </div>
      {phase.kind === 'failed' ? (
        <div className="pos-camera__failed" role="alert">
          <p className="pos-camera__text">{phase.text}</p>
          <Button
            variant="primary"
            size="till"
            onClick={() => {
              setPhase(STARTING);
              setAttempt((count) => count + 1);
            }}
          >
            Try again
          </Button>
        </div>
      ) : (
        <p className="pos-camera__text" aria-live="polite">
          {phase.kind === 'starting' ? 'Starting camera...' : 'Hold the barcode up to the camera'}
        </p>
      )}
    </div>
  );
}

/**
 * "Scan barcode": reads a code with the device's camera and hands the first one read to
 * `onScan` (the till's own scan handling), closing as it does. Closing the dialog any
 * other way turns the camera off too.
 */
export function CameraScanDialog({ onScan }: { onScan: (code: string) => void }) {
  const open = useCameraScanOpen();
  return (
    <Dialog open={open} onOpenChange={setCameraScanOpen} title="Scan barcode" size="sm">
      {open && (
        <CameraView
          onCode={(code) => {
            setCameraScanOpen(false);
            onScan(code);
          }}
        />
      )}
    </Dialog>
  );
}

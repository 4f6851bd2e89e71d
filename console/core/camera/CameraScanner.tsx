import { useEffect, useRef, useState } from 'react';
/**
 * The camera scanner that the till, order creation and the product editor share: the
 * device's camera reads barcodes and hands each code to the screen that opened it.
 */
import { Button, cx, Dialog, Spinner } from '../../ui';
import { startCameraSession } from './cameraSession';
import './CameraScanner.css';

type CameraPhase = { kind: 'starting' } | { kind: 'scanning' } | { kind: 'failed'; text: string };

const STARTING: CameraPhase = { kind: 'starting' };

/**
 * What a scanned code is handed to. A promise holds the next read back until it settles,
 * so codes are looked up one at a time.
 */
export type CodeHandler = (code: string) => void | Promise<void>;

/** The live picture and the reading of it; mounted only while the dialog is open. */
function CameraView({
  onCode,
  keepScanning,
  status,
}: {
  onCode: CodeHandler;
  keepScanning: boolean;
  status: string | null;
}) {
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
        const handled = handler.current(code);
        if (!keepScanning) return;
        // The run ended with its code: once that is handled, read the next one.
        void Promise.resolve(handled)
          .catch(() => undefined)
          .then(() => {
            setPhase(STARTING);
            setAttempt((count) => count + 1);
          });
      },
      onFailed: (text) => {
        setPhase({ kind: 'failed', text });
      },
    });
  }, [attempt, keepScanning]);

  return (
    <div className="camera-scanner">
      <div
        className={cx(
          'camera-scanner__viewport',
          phase.kind === 'failed' && 'camera-scanner__viewport--off',
        )}
      >
        <video
          ref={videoRef}
          className="camera-scanner__video"
          muted
          playsInline
          aria-hidden="true"
        />
        {phase.kind === 'scanning' && <span className="camera-scanner__aim" aria-hidden="true" />}
        {phase.kind === 'starting' && (
          <span className="camera-scanner__starting">
            <Spinner size="lg" />
          </span>
        )}
      </div>
      {phase.kind === 'failed' ? (
        <div className="camera-scanner__failed" role="alert">
          <p className="camera-scanner__text">{phase.text}</p>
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
        <p className="camera-scanner__text" aria-live="polite">
          {phase.kind === 'starting' ? 'Starting camera...' : 'Hold the barcode up to the camera'}
        </p>
      )}
      {status !== null && (
        <p className="camera-scanner__text camera-scanner__status" role="status">
          {status}
        </p>
      )}
    </div>
  );
}

export interface CameraScannerProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Every code read; without `keepScanning` the destination closes the scanner. */
  onCode: CodeHandler;
  /** Reads code after code (each once the last is handled) until closed. */
  keepScanning?: boolean;
  /** A line under the picture about the last code, e.g. what it added. */
  status?: string | null;
  title?: string;
}

/**
 * The camera scanner for any destination: reads codes with the device's camera and hands
 * them to `onCode`. Closing the dialog turns the camera off.
 */
export function CameraScanner({
  open,
  onOpenChange,
  onCode,
  keepScanning = false,
  status = null,
  title = 'Scan barcode',
}: CameraScannerProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title={title} size="sm">
      {open && <CameraView onCode={onCode} keepScanning={keepScanning} status={status} />}
    </Dialog>
  );
}

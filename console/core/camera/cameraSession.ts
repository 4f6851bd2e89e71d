/**
 * One run of the camera scanner: the camera and the reader start together, frames are
 * read until a code turns up, and every camera track is stopped however the run ends
 * (a code, a failure, or the dialog closing while the camera was still starting).
 */
import type { ReadBarcode } from './barcodeReader';
import { cameraErrorText, startDecodeLoop, type DecodeLoop } from './cameraScan';

/** Frames wider than this are scaled down before reading: plenty for a code held up close. */
const MAX_FRAME_WIDTH = 1280;

export interface CameraSessionEvents {
  /** The picture is live and the reader loaded: frames are being read. */
  onScanning: () => void;
  onCode: (code: string) => void;
  /** The run ended without a code; `text` is what the till says. */
  onFailed: (text: string) => void;
}

/** The rear camera where there is one; `ideal`, so a laptop's front camera still opens. */
function openRearCamera(): Promise<MediaStream> {
  // Missing outside a secure context (the DOM types say otherwise): "could not start".
  // eslint-disable-next-line @typescript-eslint/no-unnecessary-condition -- see above
  if (navigator.mediaDevices === undefined) {
    return Promise.reject(new Error('This page has no access to cameras'));
  }
  return navigator.mediaDevices.getUserMedia({
    audio: false,
    video: { facingMode: { ideal: 'environment' } },
  });
}

/** The reader's code and .wasm load only now, in a chunk of their own. */
async function loadReader(): Promise<ReadBarcode> {
  const { loadBarcodeReader } = await import('./barcodeReader');
  return loadBarcodeReader();
}

function stopTracks(stream: MediaStream | null): void {
  for (const track of stream?.getTracks() ?? []) track.stop();
}

function frameReader(video: HTMLVideoElement, read: ReadBarcode): () => Promise<string | null> {
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (context === null) throw new Error('No 2D canvas to copy camera frames into');
  return async () => {
    const { videoWidth, videoHeight } = video;
    // No picture yet (the first frames are still on their way).
    if (videoWidth === 0 || videoHeight === 0) return null;
    const scale = Math.min(1, MAX_FRAME_WIDTH / videoWidth);
    const width = Math.round(videoWidth * scale);
    const height = Math.round(videoHeight * scale);
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    context.drawImage(video, 0, 0, width, height);
    return read(context.getImageData(0, 0, width, height));
  };
}

const nextAnimationFrame = (run: () => void) => {
  const id = requestAnimationFrame(run);
  return () => {
    cancelAnimationFrame(id);
  };
};

/** Starts a run showing the picture in `video`; the returned function ends it. */
export function startCameraSession(
  video: HTMLVideoElement,
  events: CameraSessionEvents,
): () => void {
  let ended = false;
  let stream: MediaStream | null = null;
  let loop: DecodeLoop | null = null;

  // A function, not the flag itself, so checks after an await read the current value.
  const isEnded = () => ended;

  const end = () => {
    ended = true;
    loop?.stop();
    stopTracks(stream);
    stream = null;
    video.srcObject = null;
  };

  const fail = (error: unknown) => {
    if (ended) return;
    end();
    events.onFailed(cameraErrorText(error));
  };

  // A camera that opens after the run ended (closed, or the reader failed) is stopped at once.
  const camera = openRearCamera().then((opened) => {
    if (ended) stopTracks(opened);
    else stream = opened;
    return opened;
  });

  Promise.all([camera, loadReader()])
    .then(async ([opened, read]) => {
      if (isEnded()) return;
      video.srcObject = opened;
      await video.play();
      // The dialog may have closed while the picture was starting.
      if (isEnded()) return;
      events.onScanning();
      loop = startDecodeLoop({
        schedule: nextAnimationFrame,
        decodeFrame: frameReader(video, read),
        onCode: (code) => {
          end();
          events.onCode(code);
        },
        onError: fail,
      });
    })
    .catch(fail);

  return end;
}

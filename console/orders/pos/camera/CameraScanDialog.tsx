import { CameraScanner } from '../../../core/camera/CameraScanner';
import { setCameraScanOpen, useCameraScanOpen } from '../tillStore';

/**
 * The till's "Scan barcode": hands the first code read to `onScan` (the till's own scan
 * handling), closing as it does.
 */
export function CameraScanDialog({ onScan }: { onScan: (code: string) => void }) {
  const open = useCameraScanOpen();
  return (
    <CameraScanner
      open={open}
      onOpenChange={setCameraScanOpen}
      onCode={(code) => {
        setCameraScanOpen(false);
        onScan(code);
      }}
    />
  );
}

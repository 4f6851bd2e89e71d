import { ScanBarcode } from 'lucide-react';
import { useKioskActive } from '../../../core/frame/kioskState';
import { Button, IconButton } from '../../../ui';
import { setCameraScanOpen } from '../tillStore';

const openCameraScan = () => {
  setCameraScanOpen(true);
};

/**
 * Opens the camera scanner; `compact` shows the icon alone, leaving a phone's narrow
 * toolbar to the search field. Customers at a kiosk scan at the counter, not here.
 */
export function ScanBarcodeButton({ compact }: { compact: boolean }) {
  const kiosk = useKioskActive();
  if (kiosk) return null;
  return compact ? (
    <IconButton
      aria-label="Scan barcode"
      title="Scan barcode"
      icon={<ScanBarcode />}
      variant="secondary"
      size="till"
      onClick={openCameraScan}
    />
  ) : (
    <Button size="till" icon={<ScanBarcode />} onClick={openCameraScan}>
      Scan barcode
    </Button>
  );
}

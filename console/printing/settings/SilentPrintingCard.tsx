import { Card, RadioCards, Switch } from '../../ui';
import type { HostKind } from '../printHost';
import type { PrinterProfile } from '../printerProfile';
import type { PaperWidth } from '../receiptTypes';
import { currentPrinterLine } from './candidateView';
import './SilentPrintingCard.css';

const PAPER_WIDTH_OPTIONS = [
  { value: '58', title: '58 mm', description: '32 characters per line' },
  { value: '80', title: '80 mm', description: '48 characters per line - standard' },
] as const;

const DRAWER_TEXT = "Kicks the drawer via the printer's RJ11 port when a cash receipt prints.";
const DRAWER_BROWSER_TEXT =
  'Not supported in the browser — use the Kovrin desktop or Android app for automatic drawer kick.';

function paperWidth(value: string): PaperWidth | null {
  if (value === '58') return 58;
  if (value === '80') return 80;
  return null;
}

export interface SilentPrintingCardProps {
  hostKind: HostKind;
  profile: PrinterProfile;
  update: (partial: Partial<PrinterProfile>) => void;
}

/** Silent printing on or off, the paper, and what happens around a sale. */
export function SilentPrintingCard({ hostKind, profile, update }: SilentPrintingCardProps) {
  const browserHost = hostKind === 'browser-printer-host';
  return (
    <Card>
      <div className="silent-printing">
        <Switch
          label="Silent printing"
          description={currentPrinterLine(profile) ?? 'No printer selected yet.'}
          checked={profile.enabled}
          disabled={hostKind === 'plain-browser'}
          onCheckedChange={(enabled) => {
            update({ enabled });
          }}
        />
        <RadioCards
          label="Paper width"
          options={PAPER_WIDTH_OPTIONS}
          value={String(profile.paperWidth)}
          onChange={(value) => {
            const width = paperWidth(value);
            if (width !== null) update({ paperWidth: width });
          }}
        />
        <div className="silent-printing__switches">
          <Switch
            className="silent-printing__row"
            label="Auto-print receipt after every sale"
            description="Prints the receipt automatically as soon as a sale is completed. Silent print goes straight to a bound thermal printer; on web without one, the browser print dialog opens instead so the merchant just hits Print."
            checked={profile.autoPrintOnSale}
            disabled={!profile.enabled}
            onCheckedChange={(autoPrintOnSale) => {
              update({ autoPrintOnSale });
            }}
          />
          <Switch
            className="silent-printing__row"
            label="Print a merchant copy"
            description='Prints a second copy right after the customer receipt, labelled "MERCHANT COPY - keep for records". Useful for reconciliation and paper cash-log filing.'
            checked={profile.printMerchantCopy}
            disabled={!profile.enabled}
            onCheckedChange={(printMerchantCopy) => {
              update({ printMerchantCopy });
            }}
          />
          <Switch
            className="silent-printing__row"
            label="Open cash drawer on cash sales"
            description={browserHost ? `${DRAWER_TEXT} ${DRAWER_BROWSER_TEXT}` : DRAWER_TEXT}
            checked={profile.openDrawerOnCash}
            disabled={browserHost}
            onCheckedChange={(openDrawerOnCash) => {
              update({ openDrawerOnCash });
            }}
          />
        </div>
      </div>
    </Card>
  );
}

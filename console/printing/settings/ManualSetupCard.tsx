import { ChevronDown } from 'lucide-react';
import { useId, useState } from 'react';
import { Card, cx, RadioCards, TextField } from '../../ui';
import { PRINTER_TRANSPORTS, type PrinterProfile, type PrinterTransport } from '../printerProfile';
import { TRANSPORT_LABELS } from './candidateView';
import {
  comPortFromInput,
  comPortProblem,
  hostFromInput,
  hostProblem,
  portFromInput,
  portProblem,
  printerNameProblem,
  shownFieldText,
} from './printerFields';
import { TransportIcon } from './transportIcons';
import './ManualSetupCard.css';

const CONNECTION_OPTIONS = PRINTER_TRANSPORTS.map((transport) => ({
  value: transport,
  title: TRANSPORT_LABELS[transport],
  icon: <TransportIcon transport={transport} />,
}));

function isTransport(value: string): value is PrinterTransport {
  return PRINTER_TRANSPORTS.includes(value as PrinterTransport);
}

const portText = (text: string) => String(portFromInput(text));

type ManualField = 'host' | 'port' | 'printerName' | 'comPort';

export interface ManualSetupCardProps {
  profile: PrinterProfile;
  update: (partial: Partial<PrinterProfile>) => void;
}

/**
 * "Manual setup": the printer's address typed by hand. Every keystroke is stored in the
 * field's stored form; the field keeps showing what was typed while it means the same.
 */
export function ManualSetupCard({ profile, update }: ManualSetupCardProps) {
  const [open, setOpen] = useState(false);
  const [hostDraft, setHostDraft] = useState<string | null>(null);
  const [portDraft, setPortDraft] = useState<string | null>(null);
  const [comPortDraft, setComPortDraft] = useState<string | null>(null);
  // A problem shows once the seller leaves the field, not at the first half-typed digit;
  // a stored value that was not typed here is checked at once.
  const [typing, setTyping] = useState<ReadonlySet<ManualField>>(new Set());
  const formId = `manual-setup${useId().replace(/:/g, '')}`;
  const typed = (field: ManualField) => {
    setTyping((fields) => (fields.has(field) ? fields : new Set(fields).add(field)));
  };
  const left = (field: ManualField) => () => {
    setTyping((fields) => {
      const rest = new Set(fields);
      rest.delete(field);
      return rest;
    });
  };
  const shownProblem = (field: ManualField, found: string | null) =>
    typing.has(field) ? null : found;

  const host = shownFieldText(hostDraft, profile.host, hostFromInput);
  const port = shownFieldText(portDraft, String(profile.port), portText);
  const comPort = shownFieldText(comPortDraft, profile.comPort, comPortFromInput);

  return (
    <Card>
      <h2 className="manual-setup__heading">
        <button
          type="button"
          className="manual-setup__toggle"
          aria-expanded={open}
          aria-controls={formId}
          onClick={() => {
            setOpen((shown) => !shown);
          }}
        >
          Manual setup
          <ChevronDown
            className={cx('manual-setup__chevron', open && 'manual-setup__chevron--open')}
            aria-hidden="true"
          />
        </button>
      </h2>
      {open ? (
        <div id={formId} className="manual-setup">
          <RadioCards
            label="Connection type"
            columns={3}
            options={CONNECTION_OPTIONS}
            value={profile.transport}
            onChange={(value) => {
              if (isTransport(value)) update({ transport: value });
            }}
          />
          {profile.transport === 'lan' && (
            <div className="manual-setup__network">
              <TextField
                label="Printer IP address"
                placeholder="192.168.1.87"
                autoComplete="off"
                spellCheck={false}
                value={host}
                hint="On the printer's self-test page or your router's DHCP list."
                error={shownProblem('host', hostProblem(host))}
                onBlur={left('host')}
                onChange={(event) => {
                  setHostDraft(event.target.value);
                  typed('host');
                  update({ host: hostFromInput(event.target.value) });
                }}
              />
              <TextField
                label="Port"
                placeholder="9100"
                inputMode="numeric"
                autoComplete="off"
                value={port}
                error={shownProblem('port', portProblem(port))}
                onBlur={left('port')}
                onChange={(event) => {
                  setPortDraft(event.target.value);
                  typed('port');
                  update({ port: portFromInput(event.target.value) });
                }}
              />
            </div>
          )}
          {profile.transport === 'usb' && (
            <TextField
              className="manual-setup__field"
              label="Windows printer name"
              placeholder="XP-80C"
              autoComplete="off"
              spellCheck={false}
              value={profile.printerName}
              hint="Exactly as shown in Windows Settings, Printers and scanners. Use Detect printers above to pick from a list."
              error={shownProblem('printerName', printerNameProblem(profile.printerName))}
              onBlur={left('printerName')}
              onChange={(event) => {
                typed('printerName');
                update({ printerName: event.target.value });
              }}
            />
          )}
          {profile.transport === 'bluetooth' && (
            <TextField
              className="manual-setup__field"
              label="COM port"
              placeholder="COM5"
              autoComplete="off"
              spellCheck={false}
              value={comPort}
              hint="Pair the printer in Windows Bluetooth settings first - it appears as an outgoing COM port."
              error={shownProblem('comPort', comPortProblem(comPort))}
              onBlur={left('comPort')}
              onChange={(event) => {
                setComPortDraft(event.target.value);
                typed('comPort');
                update({ comPort: comPortFromInput(event.target.value) });
              }}
            />
          )}
        </div>
      ) : null}
    </Card>
  );
}

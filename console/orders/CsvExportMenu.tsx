import { Download } from 'lucide-react';
import { Button, Menu, MenuItem } from '../ui';

/** The header's "Export" menu; CSV is the one format. */
export function CsvExportMenu({ onExport }: { onExport: () => void }) {
  return (
    <Menu
      align="end"
      trigger={
        <Button icon={<Download />} variant="secondary">
          Export
        </Button>
      }
    >
      <MenuItem onSelect={onExport}>Export as CSV</MenuItem>
    </Menu>
  );
}

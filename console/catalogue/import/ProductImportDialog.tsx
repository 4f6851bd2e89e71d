import { FileSpreadsheet, FileText, Upload, X } from 'lucide-react';
import { useState, type DragEvent } from 'react';
import { useNavigate } from 'react-router';
import { Button, Dialog, IconButton, cx } from '../../ui';
import { CSV_MEDIA_TYPE } from '../../core/csv/csvText';
import { saveFile } from '../../core/platform/saveFile';
import { fileSizeText, isCsvFile } from './fileSize';
import { SAMPLE_FILE_NAME, sampleCsv } from './importFiles';
import { ImportFileError, loadCSV } from './importStore';
import './ProductImport.css';

/** The pause between closing the dialog and opening the import screen, for the dialog to leave. */
const OPEN_SCREEN_AFTER_MS = 100;

export interface ProductImportDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** The Products tab's way into an import: the sample file, and the seller's CSV file. */
export function ProductImportDialog({ open, onOpenChange }: ProductImportDialogProps) {
  const navigate = useNavigate();
  const [file, setFile] = useState<File | null>(null);
  const [dragging, setDragging] = useState(false);
  const [reading, setReading] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);

  const choose = (chosen: File | null) => {
    setFile(chosen);
    setRefusal(null);
  };

  const drop = (event: DragEvent) => {
    event.preventDefault();
    setDragging(false);
    const dropped = event.dataTransfer.files[0];
    if (dropped !== undefined && isCsvFile(dropped)) choose(dropped);
  };

  const close = (next: boolean) => {
    if (reading) return;
    if (!next) choose(null);
    onOpenChange(next);
  };

  const proceed = async () => {
    if (file === null) return;
    setReading(true);
    try {
      let text: string;
      try {
        text = await file.text();
      } catch {
        // The file went away or cannot be read: the dialog stays as it is.
        return;
      }
      await loadCSV(text, file.name);
      choose(null);
      onOpenChange(false);
      setTimeout(() => {
        void navigate('/product/import');
      }, OPEN_SCREEN_AFTER_MS);
    } catch (error) {
      if (!(error instanceof ImportFileError)) throw error;
      setRefusal(error.message);
    } finally {
      setReading(false);
    }
  };

  return (
    <Dialog
      open={open}
      onOpenChange={close}
      title="Import products"
      description="Import products from a CSV file. Download the sample CSV to see the required format, fill in your products, then upload the file."
      footer={
        <>
          <Button
            onClick={() => {
              close(false);
            }}
          >
            Cancel
          </Button>
          <Button
            variant="primary"
            disabled={file === null}
            loading={reading}
            onClick={() => void proceed()}
          >
            Continue
          </Button>
        </>
      }
    >
      <button
        type="button"
        className="product-import-sample"
        onClick={() => {
          saveFile(sampleCsv(), SAMPLE_FILE_NAME, CSV_MEDIA_TYPE);
        }}
      >
        <FileSpreadsheet aria-hidden="true" />
        <span>
          <span className="product-import-sample__title">Download sample CSV</span>
          <span className="product-import-sample__text">
            Use this template to format your products correctly
          </span>
        </span>
      </button>

      {file === null ? (
        <label
          className={cx('product-import-drop', dragging && 'product-import-drop--over')}
          onDragOver={(event) => {
            event.preventDefault();
            setDragging(true);
          }}
          onDragLeave={() => {
            setDragging(false);
          }}
          onDrop={drop}
        >
          <input
            className="product-import-drop__input"
            type="file"
            accept=".csv,text/csv"
            aria-label="Upload CSV file"
            onChange={(event) => {
              choose(event.target.files?.[0] ?? null);
              event.target.value = '';
            }}
          />
          <Upload aria-hidden="true" />
          <span className="product-import-drop__title">
            {dragging ? 'Drop your CSV file here' : 'Upload CSV file'}
          </span>
          <span className="product-import-drop__text">
            {dragging ? 'Release to upload' : 'Drag and drop or click to browse'}
          </span>
        </label>
      ) : (
        <div className="product-import-file">
          <FileText aria-hidden="true" />
          <span className="product-import-file__name">{file.name}</span>
          <span className="product-import-file__size">{fileSizeText(file.size)}</span>
          <IconButton
            size="sm"
            aria-label="Remove file"
            icon={<X />}
            disabled={reading}
            onClick={() => {
              choose(null);
            }}
          />
        </div>
      )}
      <p className="product-import-note">
        Supported format: CSV. Maximum 1,000 products per import.
      </p>
      {refusal !== null && (
        <p className="product-import-refusal" role="alert">
          {refusal}
        </p>
      )}
    </Dialog>
  );
}

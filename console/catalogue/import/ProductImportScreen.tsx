import { ArrowLeft, Download } from 'lucide-react';
import { useMemo, useState } from 'react';
import { Navigate, useNavigate } from 'react-router';
import {
  Badge,
  Button,
  Card,
  DataTable,
  EmptyState,
  IconButton,
  PageHeader,
  ScreenPage,
  Select,
  Tabs,
  cx,
  type DataTableColumn,
} from '../../ui';
import { CSV_MEDIA_TYPE } from '../../core/csv/csvText';
import { saveFile } from '../../core/platform/saveFile';
import { fieldOfColumn, mappedFieldCount, requiredFieldsMapped } from './columnMapping';
import { NOT_IMPORTED_FILE_NAME, rowsNotImportedCsv } from './importFiles';
import { importPlan, productLimitError, type ImportResult } from './importPlan';
import { fileCounts } from './importRows';
import { errorsByRow } from './importValidation';
import {
  ImportFileError,
  importTable,
  reset,
  setMapping,
  setStep,
  startImport,
  useImportStore,
} from './importStore';
import {
  counted,
  errorSummary,
  foundSummary,
  pageCount,
  pageOf,
  resultText,
  resultTitle,
} from './importView';
import { FIELD_GROUPS, PRODUCT_FIELDS } from './productFields';
import './ProductImport.css';

const PRODUCTS_TAB = '/products';
const NOT_MAPPED = 'none';
const ERROR_LINES_SHOWN = 5;

function headerName(headers: readonly string[], column: number): string {
  const name = headers[column] ?? '';
  return name === '' ? `Column ${column + 1}` : name;
}

function MappingStep() {
  const headers = useImportStore((state) => state.headers);
  const fileName = useImportStore((state) => state.fileName);
  const mapping = useImportStore((state) => state.mapping);
  const ready = requiredFieldsMapped(mapping);

  return (
    <Card title="Map your columns">
      <p className="product-import-lead">
        We found {headers.length} columns in {fileName}. Map them to the matching Kovrin fields
        below.
        <br />
        {mappedFieldCount(mapping)} of {PRODUCT_FIELDS.length} mapped.
      </p>
      <div className="product-import-mapping" role="table" aria-label="Column mapping">
        <div className="product-import-mapping__head" role="row">
          <span role="columnheader">Kovrin field</span>
          <span role="columnheader">Column in your file</span>
        </div>
        {FIELD_GROUPS.map((group) => (
          <div key={group} role="rowgroup" aria-label={group}>
            <h3 className="product-import-mapping__group">{group}</h3>
            {PRODUCT_FIELDS.filter((field) => field.group === group).map((field) => {
              const column = mapping[field.key];
              return (
                <div key={field.key} className="product-import-mapping__row" role="row">
                  <span className="product-import-mapping__field" role="cell">
                    {field.label}
                    {field.required && <Badge tone="info">Required</Badge>}
                  </span>
                  <span role="cell">
                    <Select
                      label={`Column for ${field.label}`}
                      hideLabel
                      value={column === undefined ? NOT_MAPPED : String(column)}
                      onChange={(value) => {
                        void setMapping(field.key, value === NOT_MAPPED ? null : Number(value));
                      }}
                      options={[
                        { value: NOT_MAPPED, label: 'Do not import' },
                        ...headers.map((_, index) => {
                          const usedBy = fieldOfColumn(mapping, index);
                          const used = usedBy !== null && usedBy !== field.key;
                          return {
                            value: String(index),
                            label: `${headerName(headers, index)}${used ? ' (used)' : ''}`,
                            disabled: used,
                          };
                        }),
                      ]}
                    />
                  </span>
                </div>
              );
            })}
          </div>
        ))}
      </div>
      <div className="product-import-actions">
        <Button
          variant="primary"
          disabled={!ready}
          onClick={() => {
            setStep(1);
          }}
        >
          Next
        </Button>
      </div>
    </Card>
  );
}

/** The loaded file's table, the same object while the file is. */
function useImportTable() {
  const headers = useImportStore((state) => state.headers);
  const rows = useImportStore((state) => state.rows);
  return useMemo(() => importTable({ headers, rows }), [headers, rows]);
}

function ReviewStep() {
  const state = useImportStore();
  const [tab, setTab] = useState<'all' | 'errors'>('all');
  const [page, setPage] = useState(1);
  const table = useImportTable();
  const byRow = useMemo(() => errorsByRow(state.errors), [state.errors]);
  const counts = useMemo(() => fileCounts(table, state.mapping), [table, state.mapping]);
  const allRows = useMemo(() => table.rows.map((_, index) => index), [table.rows]);
  const errorRows = useMemo(() => [...byRow.keys()].sort((a, b) => a - b), [byRow]);
  const shown = tab === 'all' ? allRows : errorRows;
  const pages = pageCount(shown.length);
  const current = Math.min(page, pages);

  const columns = useMemo((): DataTableColumn<number>[] => {
    const mapped = PRODUCT_FIELDS.filter((field) => state.mapping[field.key] !== undefined);
    return [
      { id: 'row', header: 'Row', width: 72, align: 'end', cell: (row) => row + 1 },
      ...mapped.map((field): DataTableColumn<number> => ({
        id: field.key,
        header: field.label,
        minWidth: 140,
        cell: (row) => {
          const value = table.rows[row]?.[state.mapping[field.key] ?? -1] ?? '';
          const message = byRow.get(row)?.get(field.key);
          return (
            <span
              className={cx('product-import-cell', message && 'product-import-cell--error')}
              title={message ?? value}
            >
              <span className="product-import-cell__value">{value === '' ? '—' : value}</span>
              {message !== undefined && (
                <span className="product-import-cell__message">{message}</span>
              )}
            </span>
          );
        },
      })),
    ];
  }, [table.rows, state.mapping, byRow]);

  const view = (
    <>
      <DataTable
        className="product-import-review"
        label="Rows"
        columns={columns}
        rows={pageOf(shown, current)}
        getRowId={(row) => String(row)}
        empty={
          <EmptyState size="compact" title={tab === 'errors' ? 'No errors found' : 'No data'} />
        }
      />
      <div className="product-import-pages">
        <Button
          size="sm"
          disabled={current <= 1}
          onClick={() => {
            setPage(current - 1);
          }}
        >
          Previous
        </Button>
        <span>
          {current} / {pages}
        </span>
        <Button
          size="sm"
          disabled={current >= pages}
          onClick={() => {
            setPage(current + 1);
          }}
        >
          Next
        </Button>
      </div>
    </>
  );

  return (
    <Card title="Review your data">
      <p className="product-import-lead">
        {errorSummary(state.errors.length)}
        <br />
        {foundSummary(counts.products, counts.variants, table.rows.length)}
      </p>
      <Tabs
        label="Rows to review"
        value={tab}
        onValueChange={(value) => {
          setTab(value === 'errors' ? 'errors' : 'all');
          setPage(1);
        }}
        items={[
          { value: 'all', label: `All rows (${allRows.length})`, content: view },
          { value: 'errors', label: `Errors (${errorRows.length})`, content: view },
        ]}
      />
      <div className="product-import-actions">
        <Button
          onClick={() => {
            setStep(0);
          }}
        >
          Back
        </Button>
        <Button
          variant="primary"
          disabled={state.checking}
          onClick={() => {
            setStep(2);
          }}
        >
          {state.errors.length > 0 ? 'Import anyway' : 'Start import'}
        </Button>
      </div>
    </Card>
  );
}

function ConfirmStep() {
  const state = useImportStore();
  const [refusal, setRefusal] = useState<string | null>(null);
  const table = useImportTable();
  const plan = useMemo(
    () => importPlan(table, state.mapping, state.groups, state.errors),
    [table, state.mapping, state.groups, state.errors],
  );
  const limit = productLimitError(state.groups.groups.length);
  const percent = Math.round(state.progress);

  const begin = async () => {
    try {
      await startImport();
    } catch (error) {
      if (!(error instanceof ImportFileError)) throw error;
      setRefusal(error.message);
    }
  };

  return (
    <Card title="Confirm import">
      <p className="product-import-lead">
        {state.importing
          ? "Please don't close this page while we import your products."
          : "You're about to import the following data into your store."}
      </p>
      <dl className="product-import-summary">
        <dt>File</dt>
        <dd>{state.fileName}</dd>
        <dt>Products to create</dt>
        <dd>{plan.toCreate.length}</dd>
        <dt>Variants</dt>
        <dd>{plan.variants}</dd>
        <dt>Total rows</dt>
        <dd>{table.rows.length}</dd>
        {plan.rowsWithErrors > 0 && (
          <>
            <dt>Rows with errors</dt>
            <dd>{plan.rowsWithErrors} — will be skipped</dd>
          </>
        )}
      </dl>
      {plan.skipped.length > 0 && (
        <p className="k-screen-note">
          A product is imported only when all of its rows are free of errors:{' '}
          {counted(plan.skipped.length, 'product')} will be left out
          {plan.rowsLeftOutWithProduct > 0 &&
            `, with ${counted(plan.rowsLeftOutWithProduct, 'row')} that have no error of their own`}
          . After the import you can download them to correct and import again.
        </p>
      )}
      {(limit ?? refusal) !== null && (
        <p className="product-import-refusal" role="alert">
          {limit ?? refusal}
        </p>
      )}
      {state.importing && (
        <div className="product-import-progress">
          <progress
            className="product-import-progress__bar"
            aria-label="Import progress"
            max={100}
            value={percent}
          />
          <span>{percent}% complete</span>
        </div>
      )}
      <div className="product-import-actions">
        <Button
          disabled={state.importing}
          onClick={() => {
            setStep(1);
          }}
        >
          Back
        </Button>
        <Button
          variant="primary"
          loading={state.importing}
          disabled={limit !== null}
          onClick={() => void begin()}
        >
          {state.importing ? 'Importing…' : 'Import products'}
        </Button>
      </div>
    </Card>
  );
}

function ImportResultView({ result, onDone }: { result: ImportResult; onDone: () => void }) {
  const table = useImportTable();
  const hidden = result.errors.length - ERROR_LINES_SHOWN;
  return (
    <Card title={resultTitle(result)}>
      <p className="product-import-lead">{resultText(result)}</p>
      {result.errors.length > 0 && (
        <ul className="product-import-errors" aria-label="Products not imported">
          {result.errors.slice(0, ERROR_LINES_SHOWN).map((line) => (
            <li key={line}>{line}</li>
          ))}
          {hidden > 0 && <li>and {hidden} more</li>}
        </ul>
      )}
      <div className="product-import-actions">
        {result.rowsNotImported.length > 0 && (
          <Button
            icon={<Download />}
            onClick={() => {
              saveFile(rowsNotImportedCsv(table, result), NOT_IMPORTED_FILE_NAME, CSV_MEDIA_TYPE);
            }}
          >
            Download rows not imported
          </Button>
        )}
        <Button variant="primary" onClick={onDone}>
          View products
        </Button>
      </div>
    </Card>
  );
}

/** The product import: map the file's columns, review its rows, then create the products. */
export function ProductImportScreen() {
  const navigate = useNavigate();
  const hasData = useImportStore((state) => state.headers.length > 0 && state.rows.length > 0);
  const step = useImportStore((state) => state.step);
  const importing = useImportStore((state) => state.importing);
  const result = useImportStore((state) => state.result);

  if (!hasData) return <Navigate to={PRODUCTS_TAB} replace />;

  const leave = () => {
    reset();
    void navigate(PRODUCTS_TAB);
  };

  return (
    <ScreenPage compactHeader>
      <PageHeader
        title="Import products"
        subtitle={result === null ? `Step ${step + 1} of 3` : undefined}
        back={
          <IconButton
            aria-label="Back to products"
            icon={<ArrowLeft />}
            variant="ghost"
            disabled={importing}
            onClick={leave}
          />
        }
      />
      {result !== null ? (
        <ImportResultView result={result} onDone={leave} />
      ) : step === 0 ? (
        <MappingStep />
      ) : step === 1 ? (
        <ReviewStep />
      ) : (
        <ConfirmStep />
      )}
    </ScreenPage>
  );
}

import { Plus, Trash2 } from 'lucide-react';
import { Button, IconButton, Switch } from '../../ui';
import { BLOCK_KINDS, MAX_BLOCKS, type TemplateBlock } from '../templates/blocks';
import { ChoiceControl, NumberControl, TextControl } from './SettingsControls';
import { NUMBER_CONTROLS, blockLabel } from './settingsEdits';

type BlockChange = (fields: Record<string, unknown>) => void;

const ALIGN_OPTIONS = [
  { value: 'left', label: 'Left' },
  { value: 'center', label: 'Center' },
  { value: 'right', label: 'Right' },
] as const;

const IMAGE_WIDTHS = [
  { value: 'small', label: 'Small' },
  { value: 'medium', label: 'Medium' },
  { value: 'full', label: 'Full width' },
] as const;

const QR_SIZES = [
  { value: 'small', label: 'Small (96 px)' },
  { value: 'medium', label: 'Medium (144 px)' },
  { value: 'large', label: 'Large (220 px)' },
] as const;

function textOf(block: TemplateBlock, field: string): string {
  const value = block[field];
  return typeof value === 'string' ? value : '';
}

function choiceOf<T extends string>(
  block: TemplateBlock,
  field: string,
  options: readonly { value: T }[],
  fallback: T,
): T {
  const value = block[field];
  return options.find((option) => option.value === value)?.value ?? fallback;
}

function flagOf(block: TemplateBlock, field: string): boolean {
  return block[field] === true;
}

interface KeyValueRow {
  key: string;
  value: string;
}

function rowsOf(block: TemplateBlock): KeyValueRow[] {
  const rows = Array.isArray(block.rows) ? (block.rows as unknown[]) : [];
  return rows.map((row) => {
    const entry = typeof row === 'object' && row !== null ? (row as Record<string, unknown>) : {};
    return {
      key: typeof entry.key === 'string' ? entry.key : '',
      value: typeof entry.value === 'string' ? entry.value : '',
    };
  });
}

/** Text fields of a block, each writing the field it is named after. */
function TextFields({
  block,
  fields,
  onChange,
}: {
  block: TemplateBlock;
  fields: readonly (readonly [string, string])[];
  onChange: BlockChange;
}) {
  return (
    <>
      {fields.map(([field, label]) => (
        <TextControl
          key={field}
          label={label}
          value={textOf(block, field)}
          onChange={(value) => {
            onChange({ [field]: value });
          }}
        />
      ))}
    </>
  );
}

function BlockFields({ block, onChange }: { block: TemplateBlock; onChange: BlockChange }) {
  switch (block.kind) {
    case 'note':
    case 'terms':
      return (
        <TextFields
          block={block}
          fields={[
            ['title', 'Title'],
            ['body', 'Text'],
          ]}
          onChange={onChange}
        />
      );
    case 'bank_details':
      return (
        <TextFields
          block={block}
          fields={[
            ['title', 'Title'],
            ['bank_name', 'Bank'],
            ['account_name', 'Account name'],
            ['account_number', 'Account number'],
            ['branch', 'Branch'],
            ['swift', 'SWIFT / BIC'],
          ]}
          onChange={onChange}
        />
      );
    case 'two_column':
      return (
        <TextFields
          block={block}
          fields={[
            ['left_title', 'Left title'],
            ['left_body', 'Left text'],
            ['right_title', 'Right title'],
            ['right_body', 'Right text'],
          ]}
          onChange={onChange}
        />
      );
    case 'signature':
      return (
        <>
          <TextFields block={block} fields={[['label', 'Label']]} onChange={onChange} />
          <Switch
            label="Show signature line"
            checked={flagOf(block, 'show_line')}
            onCheckedChange={(on) => {
              onChange({ show_line: on });
            }}
          />
        </>
      );
    case 'image':
      return (
        <>
          <TextFields
            block={block}
            fields={[
              ['url', 'Image address'],
              ['alt', 'Description'],
            ]}
            onChange={onChange}
          />
          <ChoiceControl
            label="Width"
            value={choiceOf(block, 'width', IMAGE_WIDTHS, 'medium')}
            options={IMAGE_WIDTHS}
            onChange={(width) => {
              onChange({ width });
            }}
          />
          <ChoiceControl
            label="Alignment"
            value={choiceOf(block, 'align', ALIGN_OPTIONS, 'center')}
            options={ALIGN_OPTIONS}
            onChange={(align) => {
              onChange({ align });
            }}
          />
        </>
      );
    case 'qr':
      return (
        <>
          <TextFields
            block={block}
            fields={[
              ['content', 'Link or text in the code'],
              ['caption', 'Caption'],
            ]}
            onChange={onChange}
          />
          <ChoiceControl
            label="Size"
            value={choiceOf(block, 'size', QR_SIZES, 'medium')}
            options={QR_SIZES}
            onChange={(size) => {
              onChange({ size });
            }}
          />
          <ChoiceControl
            label="Alignment"
            value={choiceOf(block, 'align', ALIGN_OPTIONS, 'center')}
            options={ALIGN_OPTIONS}
            onChange={(align) => {
              onChange({ align });
            }}
          />
        </>
      );
    case 'spacer':
      return (
        <NumberControl
          label="Height"
          unit="px"
          value={typeof block.height_px === 'number' ? block.height_px : 24}
          range={NUMBER_CONTROLS.height_px}
          onChange={(height) => {
            onChange({ height_px: height });
          }}
        />
      );
    case 'etims':
      return (
        <>
          <TextFields block={block} fields={[['title', 'Title']]} onChange={onChange} />
          {(
            [
              ['show_qr', 'Show QR code'],
              ['show_cu_number', 'Show CU number'],
              ['show_invoice_number', 'Show KRA invoice number'],
              ['show_verify_link', 'Show verify link'],
            ] as const
          ).map(([field, label]) => (
            <Switch
              key={field}
              label={label}
              checked={flagOf(block, field)}
              onCheckedChange={(on) => {
                onChange({ [field]: on });
              }}
            />
          ))}
        </>
      );
    case 'key_value': {
      const rows = rowsOf(block);
      const setRows = (next: KeyValueRow[]) => {
        onChange({ rows: next });
      };
      return (
        <>
          <TextFields block={block} fields={[['title', 'Title']]} onChange={onChange} />
          {rows.map((row, index) => (
            <div key={index} className="block-editor__pair">
              <TextControl
                label={`Key ${index + 1}`}
                value={row.key}
                onChange={(key) => {
                  setRows(rows.map((entry, at) => (at === index ? { ...entry, key } : entry)));
                }}
              />
              <TextControl
                label={`Value ${index + 1}`}
                value={row.value}
                onChange={(value) => {
                  setRows(rows.map((entry, at) => (at === index ? { ...entry, value } : entry)));
                }}
              />
              <IconButton
                aria-label={`Remove row ${index + 1}`}
                icon={<Trash2 />}
                size="sm"
                onClick={() => {
                  setRows(rows.filter((_, at) => at !== index));
                }}
              />
            </div>
          ))}
          <Button
            size="sm"
            variant="ghost"
            icon={<Plus />}
            onClick={() => {
              setRows([...rows, { key: '', value: '' }]);
            }}
          >
            Add row
          </Button>
        </>
      );
    }
    default:
      return (
        <p className="block-editor__note">
          This block was made with a newer console. It is kept as it is.
        </p>
      );
  }
}

export interface BlocksEditorProps {
  blocks: readonly TemplateBlock[];
  onAdd: (kind: (typeof BLOCK_KINDS)[number]['kind']) => void;
  onRemove: (id: string) => void;
  onChange: (id: string, fields: Record<string, unknown>) => void;
}

/** The template's custom blocks: add one of any kind, edit its fields, remove it. */
export function BlocksEditor({ blocks, onAdd, onRemove, onChange }: BlocksEditorProps) {
  const full = blocks.length >= MAX_BLOCKS;
  return (
    <div className="block-editor">
      <div className="block-editor__add" role="group" aria-label="Add a block">
        <span className="block-editor__add-label">Add a block</span>
        <div className="block-editor__kinds">
          {BLOCK_KINDS.map(({ kind, label }) => (
            <Button
              key={kind}
              size="sm"
              icon={<Plus />}
              disabled={full}
              onClick={() => {
                onAdd(kind);
              }}
            >
              {label}
            </Button>
          ))}
        </div>
      </div>
      {blocks.length > 0 && (
        <ol className="block-editor__list">
          {blocks.map((block) => (
            <li key={block.id} className="block-editor__block">
              <div className="block-editor__block-head">
                <span className="block-editor__block-name">{blockLabel(block)}</span>
                <IconButton
                  aria-label={`Remove ${blockLabel(block)}`}
                  icon={<Trash2 />}
                  size="sm"
                  variant="ghost"
                  onClick={() => {
                    onRemove(block.id);
                  }}
                />
              </div>
              <div className="block-editor__fields">
                <BlockFields
                  block={block}
                  onChange={(fields) => {
                    onChange(block.id, fields);
                  }}
                />
              </div>
            </li>
          ))}
        </ol>
      )}
      <Button
        variant="secondary"
        icon={<Plus />}
        disabled={full}
        onClick={() => {
          onAdd('note');
        }}
      >
        Add note
      </Button>
    </div>
  );
}

import { Plus, Trash2 } from 'lucide-react';
import { Button, IconButton } from '../../ui';
import { BLOCK_KINDS, MAX_BLOCKS, isBlockKind, type TemplateBlock } from '../templates/blocks';
import { BLOCK_FIELDS } from './blockFields';
import { ControlField, TextControl } from './SettingsControls';
import { blockLabel } from './settingsEdits';

type BlockChange = (fields: Record<string, unknown>) => void;

interface KeyValueRow {
  key: string;
  value: string;
}

const PAIR_FIELDS = [
  ['key', 'Key'],
  ['value', 'Value'],
] as const;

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

/** A key/value block's rows: a key and a value each, removable, and a button to add one. */
function KeyValueRows({ block, onChange }: { block: TemplateBlock; onChange: BlockChange }) {
  const rows = rowsOf(block);
  const setRows = (next: KeyValueRow[]) => {
    onChange({ rows: next });
  };
  return (
    <>
      {rows.map((row, index) => (
        <div key={index} className="block-editor__pair">
          {PAIR_FIELDS.map(([field, label]) => (
            <TextControl
              key={field}
              label={`${label} ${index + 1}`}
              value={row[field]}
              onChange={(text) => {
                setRows(
                  rows.map((entry, at) => (at === index ? { ...entry, [field]: text } : entry)),
                );
              }}
            />
          ))}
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

function BlockFields({ block, onChange }: { block: TemplateBlock; onChange: BlockChange }) {
  if (!isBlockKind(block.kind)) {
    return (
      <p className="block-editor__note">
        This block was made with a newer console. It is kept as it is.
      </p>
    );
  }
  return (
    <>
      {BLOCK_FIELDS[block.kind].map((control) => (
        <ControlField
          key={control.field}
          control={control}
          stored={block[control.field]}
          onChange={(value) => {
            onChange({ [control.field]: value });
          }}
        />
      ))}
      {block.kind === 'key_value' && <KeyValueRows block={block} onChange={onChange} />}
    </>
  );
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

import { useState } from 'react';
import { Button, Dialog, RadioCards, Switch, TextField } from '../../ui';
import { apiErrorText, collectionAPI } from '../../core/api';
import { isRecord, type JsonObject } from '../../core/json';
import type { CollectionChoice } from './ProductEditorCards';

interface Draft {
  title: string;
  description: string;
  type: 'manual' | 'smart';
  pageTitle: string;
  metaDescription: string;
  handle: string;
  onlineStore: boolean;
  pointOfSale: boolean;
}

function emptyDraft(title: string): Draft {
  return {
    title,
    description: '',
    type: 'manual',
    pageTitle: '',
    metaDescription: '',
    handle: '',
    onlineStore: true,
    pointOfSale: true,
  };
}

/** The create body: empty texts and an empty `seo` are left out. */
export function collectionBody(draft: Draft, full: boolean): JsonObject {
  const title = draft.title.trim();
  if (!full) return { title };
  const seo: JsonObject = {};
  if (draft.pageTitle.trim() !== '') seo.meta_title = draft.pageTitle.trim();
  if (draft.metaDescription.trim() !== '') seo.meta_description = draft.metaDescription.trim();
  return {
    title,
    ...(draft.description.trim() === '' ? {} : { description: draft.description.trim() }),
    type: draft.type,
    ...(draft.handle.trim() === '' ? {} : { slug: draft.handle.trim() }),
    product_ids: [],
    is_published: draft.onlineStore,
    ...(Object.keys(seo).length === 0 ? {} : { seo }),
  };
}

/** The new collection's id: the body's `_id`, else its `collection`'s. */
function createdChoice(body: unknown, title: string): CollectionChoice | null {
  const made = isRecord(body) && typeof body._id !== 'string' ? body.collection : body;
  if (!isRecord(made) || typeof made._id !== 'string') return null;
  return {
    _id: made._id,
    title: typeof made.title === 'string' ? made.title : title,
    automated: made.type === 'smart' || made.type === 'automated',
  };
}

/**
 * Creates a collection from the product editor: the add screen asks for a title only, the
 * edit screen for the collection's description, type, listing and publishing too.
 */
export function CollectionDialog({
  initialTitle,
  full,
  onCreated,
  onClose,
}: {
  /** Null while closed. */
  initialTitle: string | null;
  full: boolean;
  onCreated: (collection: CollectionChoice) => void;
  onClose: () => void;
}) {
  const [draft, setDraft] = useState<Draft>(() => emptyDraft(initialTitle ?? ''));
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const set = <K extends keyof Draft>(key: K, value: Draft[K]) => {
    setDraft((current) => ({ ...current, [key]: value }));
  };
  const close = () => {
    setDraft(emptyDraft(''));
    setError(null);
    onClose();
  };
  const save = async () => {
    const title = draft.title.trim();
    if (title === '' || busy) return;
    setBusy(true);
    try {
      const { data } = await collectionAPI.create(collectionBody(draft, full));
      const choice = createdChoice(data, title);
      if (choice === null) throw new Error('The new collection has no id');
      onCreated(choice);
      close();
    } catch (failure) {
      // The add screen's short form gives up quietly; the full dialog says why.
      if (full) setError(apiErrorText(failure, 'Failed to create collection.'));
      else close();
    } finally {
      setBusy(false);
    }
  };
  const titleField = (
    <TextField
      label="Title"
      placeholder="e.g. Summer Sale"
      value={draft.title}
      onChange={(event) => {
        set('title', event.target.value);
      }}
    />
  );
  return (
    <Dialog
      open={initialTitle !== null}
      onOpenChange={(open) => {
        if (!open) close();
      }}
      title={full ? 'Add collection' : 'Create collection'}
      size={full ? 'md' : 'sm'}
      footer={
        full ? (
          <>
            <Button
              variant="ghost"
              onClick={() => {
                setDraft(emptyDraft(''));
                setError(null);
              }}
            >
              Discard
            </Button>
            <Button variant="primary" disabled={busy} onClick={() => void save()}>
              Save
            </Button>
          </>
        ) : (
          <>
            <Button variant="ghost" onClick={close}>
              Cancel
            </Button>
            <Button
              variant="primary"
              disabled={busy || draft.title.trim() === ''}
              onClick={() => void save()}
            >
              Create
            </Button>
          </>
        )
      }
    >
      {!full ? (
        titleField
      ) : (
        <div className="product-editor__stack">
          {error !== null && (
            <div className="product-editor__banner" role="alert">
              <strong>Error</strong> <span>{error}</span>
            </div>
          )}
          {titleField}
          <TextField
            label="Description"
            value={draft.description}
            onChange={(event) => {
              set('description', event.target.value);
            }}
          />
          <RadioCards
            label="Collection type"
            value={draft.type}
            onChange={(value) => {
              set('type', value === 'smart' ? 'smart' : 'manual');
            }}
            options={[
              {
                value: 'manual',
                title: 'Manual',
                description: 'Add products to this collection one by one.',
              },
              {
                value: 'smart',
                title: 'Smart',
                description:
                  'Existing and future products that match the conditions you set will automatically be added to this collection.',
              },
            ]}
          />
          <strong>Search engine listing</strong>
          <TextField
            label="Page title"
            value={draft.pageTitle}
            onChange={(event) => {
              set('pageTitle', event.target.value);
            }}
          />
          <TextField
            label="Meta description"
            value={draft.metaDescription}
            onChange={(event) => {
              set('metaDescription', event.target.value);
            }}
          />
          <TextField
            label="URL handle"
            value={draft.handle}
            onChange={(event) => {
              set('handle', event.target.value);
            }}
          />
          <strong>Publishing</strong>
          <Switch
            label="Online Store"
            checked={draft.onlineStore}
            onCheckedChange={(checked) => {
              set('onlineStore', checked);
            }}
          />
          <Switch
            label="Point of Sale and Inbox"
            checked={draft.pointOfSale}
            onCheckedChange={(checked) => {
              set('pointOfSale', checked);
            }}
          />
        </div>
      )}
    </Dialog>
  );
}

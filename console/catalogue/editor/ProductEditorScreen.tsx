import { ArrowLeft, ChevronLeft, ChevronRight, MoreHorizontal } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useNavigate, useParams, useSearchParams } from 'react-router';
import {
  Button,
  ConfirmDialog,
  Dialog,
  IconButton,
  Menu,
  MenuItem,
  PageHeader,
  ScreenPage,
  TextField,
} from '../../ui';
import { sanitizeRichText } from '../../ui/richText';
import { apiErrorText, categoryAPI, collectionAPI, productAPI, sellerAPI } from '../../core/api';
import { useUnsavedChanges } from '../../core/frame/useUnsavedChanges';
import { isRecord, type JsonObject } from '../../core/json';
import { notify } from '../../core/notifications/notify';
import { deleteProductOffline, isNetworkError } from '../../core/outbox/offlineEdits';
import { CameraScanner } from '../../core/camera/CameraScanner';
import {
  categoryTree,
  parseCategories,
  parseLocations,
  type CategoryNode,
  type StockLocation,
} from '../productRecord';
import {
  CategoryCard,
  ChannelsCard,
  CollectionsCard,
  IdentifiersCard,
  InventoryCard,
  MediaCard,
  OrganisationCard,
  PricingCard,
  SeoCard,
  ShippingCard,
  StatusCard,
  TitleCard,
  VariantsCard,
  type CollectionChoice,
  type SetForm,
} from './ProductEditorCards';
import {
  duplicateForm,
  emptyForm,
  FormError,
  formFromProduct,
  isFormDirty,
  type ProductForm,
} from './productForm';
import { CollectionDialog } from './CollectionDialog';
import { locationsToAdd } from './editorPickers';
import { createProduct, loadProduct, saveEdit, uploadImages } from './productSave';
import './ProductEditorScreen.css';

export const productEditPath = (id: string) => `/product/${id}`;

/** A product read by the previous or next step, for the screen that opens next. */
let handedOver: JsonObject | null = null;

function collectionsOf(body: unknown): CollectionChoice[] {
  const list = Array.isArray(body)
    ? (body as unknown[])
    : isRecord(body) && Array.isArray(body.collections)
      ? (body.collections as unknown[])
      : [];
  return list.filter(isRecord).flatMap((entry) =>
    typeof entry._id === 'string'
      ? [
          {
            _id: entry._id,
            title: typeof entry.title === 'string' ? entry.title : '',
            automated: isAutomated(entry),
          },
        ]
      : [],
  );
}

function isAutomated(collection: JsonObject): boolean {
  const type = typeof collection.type === 'string' ? collection.type.toLowerCase() : '';
  return type === 'smart' || type === 'automated';
}

function idsOf(body: unknown): string[] {
  const list = isRecord(body) && Array.isArray(body.products) ? (body.products as unknown[]) : [];
  return list
    .filter(isRecord)
    .flatMap((entry) => (typeof entry._id === 'string' ? [entry._id] : []));
}

/** Short success sound and haptic after a camera read. */
function scanFeedback() {
  try {
    const context = new AudioContext();
    const tone = context.createOscillator();
    const gain = context.createGain();
    gain.gain.value = 0.8;
    tone.frequency.value = 1200;
    tone.connect(gain).connect(context.destination);
    tone.start();
    tone.stop(context.currentTime + 0.08);
  } catch {
    // No sound device: the read still counts.
  }
  if ('vibrate' in navigator) navigator.vibrate(40);
}

interface Lookups {
  tree: CategoryNode[];
  collections: CollectionChoice[];
  locations: StockLocation[];
  productIds: string[];
}

function useLookups(editing: boolean) {
  const [lookups, setLookups] = useState<Lookups>({
    tree: [],
    collections: [],
    locations: [],
    productIds: [],
  });
  useEffect(() => {
    let live = true;
    const update = (change: Partial<Lookups>) => {
      if (live) setLookups((current) => ({ ...current, ...change }));
    };
    // A failed lookup leaves its picker empty; the form still works.
    categoryAPI
      .list()
      .then(({ data }) => {
        update({ tree: categoryTree(parseCategories(data)) });
      })
      .catch(() => undefined);
    collectionAPI
      .list({ limit: 50 })
      .then(({ data }) => {
        update({ collections: collectionsOf(data) });
      })
      .catch(() => undefined);
    if (editing) {
      sellerAPI
        .getLocations()
        .then(({ data }) => {
          update({ locations: parseLocations(data) });
        })
        .catch(() => undefined);
      productAPI
        .listMine({ limit: 200, sort: '-created_at' })
        .then(({ data }) => {
          update({ productIds: idsOf(data) });
        })
        .catch(() => undefined);
    }
    return () => {
      live = false;
    };
  }, [editing]);
  return [lookups, setLookups] as const;
}

type Loaded =
  | { state: 'loading' }
  | { state: 'error'; message: string }
  | { state: 'ready'; baseline: ProductForm; title: string };

/** The add screen (`/product/add`) and the edit screen (`/product/:id`). */
export function ProductEditorScreen({ mode }: { mode: 'add' | 'edit' }) {
  const params = useParams();
  const id = mode === 'edit' ? (params.id ?? '') : '';
  return <ProductEditor key={id} mode={mode} id={id} />;
}

function ProductEditor({ mode, id }: { mode: 'add' | 'edit'; id: string }) {
  const adding = mode === 'add';
  const navigate = useNavigate();
  const [lookups, setLookups] = useLookups(!adding);
  const [loaded, setLoaded] = useState<Loaded>(
    adding ? { state: 'ready', baseline: emptyForm(), title: '' } : { state: 'loading' },
  );
  const [form, setFormState] = useState<ProductForm>(emptyForm);
  const [banner, setBanner] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);
  const [scanTarget, setScanTarget] = useState<string | null>(null);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const [locationDialog, setLocationDialog] = useState(false);
  const [newLocation, setNewLocation] = useState('');
  const [collectionTitle, setCollectionTitle] = useState<string | null>(null);
  const [created, setCreated] = useState(false);
  const [stepping, setStepping] = useState(false);

  const setForm: SetForm = useCallback((change) => {
    setFormState((current) => change(current));
  }, []);

  const [search] = useSearchParams();
  const duplicateFrom = adding ? search.get('duplicateFrom') : null;
  useEffect(() => {
    if (duplicateFrom === null) return;
    let live = true;
    // A copy that cannot be read leaves the empty form: nothing is lost.
    loadProduct(duplicateFrom)
      .then((product) => {
        if (live) setFormState(duplicateForm(product));
      })
      .catch(() => {
        if (live) setBanner('Failed to load product');
      });
    return () => {
      live = false;
    };
  }, [duplicateFrom]);

  useEffect(() => {
    if (adding) return;
    let live = true;
    const fill = (product: JsonObject) => {
      const filled = formFromProduct(product);
      setFormState(filled);
      setLoaded({ state: 'ready', baseline: filled, title: filled.title });
    };
    const handed = handedOver;
    handedOver = null;
    if (handed?._id === id) {
      fill(handed);
      return;
    }
    loadProduct(id)
      .then((product) => {
        if (live) fill(product);
      })
      .catch((error: unknown) => {
        if (live) {
          setLoaded({
            state: 'error',
            message: error instanceof Error ? error.message : 'Failed to load product',
          });
        }
      });
    return () => {
      live = false;
    };
  }, [adding, id]);

  const baseline = loaded.state === 'ready' ? loaded.baseline : null;
  const dirty =
    baseline !== null &&
    (adding
      ? form.title !== '' || form.description !== '' || form.price !== '' || form.images.length > 0
      : isFormDirty(form, baseline));

  const save = async () => {
    if (savingRef.current || baseline === null) return;
    if (form.title.trim() === '') {
      setBanner('Title is required');
      return;
    }
    savingRef.current = true;
    setSaving(true);
    setBanner(null);
    try {
      const toSave = { ...form, description: sanitizeRichText(form.description) };
      const { images, uploaded } = await uploadImages(
        form.images,
        (progress) => {
          setForm((current) => ({ ...current, images: progress }));
        },
        adding,
      );
      const withImages = { ...toSave, images };
      if (adding) {
        await createProduct(withImages, lookups.tree, uploaded);
        setCreated(true);
        return;
      }
      const saved = await saveEdit(id, withImages, baseline, lookups.tree, uploaded);
      // The form keeps the description as typed; the saved copy was only cleaned of markup
      // the field never produces, so the two count as the same.
      const savedBaseline =
        saved.baseline.description === toSave.description
          ? { ...saved.baseline, description: form.description }
          : saved.baseline;
      setLoaded({ state: 'ready', baseline: savedBaseline, title: withImages.title });
      if (saved.offline) {
        notify(
          'Saved offline',
          "Product changes are queued and will sync automatically when you're back online.",
        );
      }
    } catch (error) {
      const fallback = adding
        ? 'Failed to save product. Please try again.'
        : 'Failed to save product.';
      setBanner(error instanceof FormError ? error.message : apiErrorText(error, fallback));
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  const discard = () => {
    if (baseline !== null) setFormState(baseline);
    setBanner(null);
  };

  useUnsavedChanges(dirty && !created, { onSave: save, onDiscard: discard });

  const remove = async () => {
    try {
      await productAPI.delete(id);
    } catch (error) {
      if (!isNetworkError(error)) {
        setBanner(apiErrorText(error, 'Failed to delete product'));
        throw error;
      }
      await deleteProductOffline(id);
      notify(
        'Deleted offline',
        "The product will be removed from the server when you're back online.",
      );
    }
    void navigate(-1);
  };

  const step = async (targetId: string, direction: 'previous' | 'next') => {
    setStepping(true);
    try {
      const product = await loadProduct(targetId);
      handedOver = product;
      void navigate(productEditPath(targetId), { replace: true });
    } catch {
      setBanner(`Failed to load ${direction} product`);
    } finally {
      setStepping(false);
    }
  };

  const addLocation = (location: { _id: string; name: string }) => {
    setForm((current) => ({
      ...current,
      locations: [
        ...current.locations,
        {
          locationId: location._id,
          name: location.name,
          available: 0,
          committed: 0,
          unavailable: 0,
        },
      ],
    }));
    setLocationDialog(false);
    setNewLocation('');
  };

  const createLocation = async () => {
    const name = newLocation.trim();
    if (name === '') return;
    try {
      const { data } = await sellerAPI.addLocation({ name });
      const made = isRecord(data) && isRecord(data.location) ? data.location : data;
      if (!isRecord(made) || typeof made._id !== 'string') return;
      const location: StockLocation = {
        _id: made._id,
        name: typeof made.name === 'string' ? made.name : name,
        active: true,
        isDefault: false,
        place: '',
      };
      setLookups((current) => ({ ...current, locations: [...current.locations, location] }));
      addLocation(location);
    } catch {
      // The dialog stays open for another try.
    }
  };

  const back = (
    <IconButton
      aria-label="Back to Products"
      icon={<ArrowLeft />}
      onClick={() => void navigate('/products')}
    />
  );

  if (loaded.state === 'loading') {
    return (
      <ScreenPage>
        <PageHeader title="Products" back={back} />
        <p>Loading…</p>
      </ScreenPage>
    );
  }
  if (loaded.state === 'error') {
    return (
      <ScreenPage>
        <PageHeader title="Error" back={back} />
        <p role="alert">{loaded.message}</p>
        <Button onClick={() => void navigate(-1)}>Go back</Button>
      </ScreenPage>
    );
  }

  const position = lookups.productIds.indexOf(id);
  const previousId = position > 0 ? lookups.productIds[position - 1] : undefined;
  const nextId = position >= 0 ? lookups.productIds[position + 1] : undefined;
  const context = { form, setForm, adding };
  const pending = locationsToAdd(lookups.locations, form.locations);

  return (
    <ScreenPage busy={saving}>
      <PageHeader
        title={adding ? 'Add product' : loaded.title || 'Product'}
        back={back}
        actions={
          adding ? undefined : (
            <div className="product-editor__actions">
              <IconButton
                aria-label="Previous product"
                icon={<ChevronLeft />}
                disabled={previousId === undefined || stepping}
                onClick={() => {
                  if (previousId !== undefined) void step(previousId, 'previous');
                }}
              />
              <IconButton
                aria-label="Next product"
                icon={<ChevronRight />}
                disabled={nextId === undefined || stepping}
                onClick={() => {
                  if (nextId !== undefined) void step(nextId, 'next');
                }}
              />
              <Button
                variant="secondary"
                onClick={() =>
                  void navigate(`/product/add?duplicateFrom=${encodeURIComponent(id)}`)
                }
              >
                Duplicate
              </Button>
              <Menu trigger={<IconButton aria-label="More actions" icon={<MoreHorizontal />} />}>
                <MenuItem>Preview</MenuItem>
                <MenuItem
                  onSelect={() => {
                    setForm((current) => ({
                      ...current,
                      status: current.status === 'draft' ? 'active' : 'draft',
                    }));
                  }}
                >
                  {form.status === 'draft' ? 'Set as active' : 'Set as draft'}
                </MenuItem>
                <MenuItem
                  tone="danger"
                  onSelect={() => {
                    setConfirmDelete(true);
                  }}
                >
                  Delete product
                </MenuItem>
              </Menu>
            </div>
          )
        }
      />
      {banner !== null && (
        <div className="product-editor__banner" role="alert">
          <span>{banner}</span>
          <Button
            size="sm"
            variant="ghost"
            onClick={() => {
              setBanner(null);
            }}
          >
            Dismiss
          </Button>
        </div>
      )}
      <div className="product-editor__layout">
        <div className="product-editor__main">
          <TitleCard {...context} />
          <MediaCard {...context} />
          <PricingCard {...context} />
          <InventoryCard
            {...context}
            onAddLocation={() => {
              setLocationDialog(true);
            }}
          />
          <IdentifiersCard
            {...context}
            onScan={() => {
              setScanTarget('product');
            }}
          />
          <ShippingCard {...context} />
          <VariantsCard {...context} onScan={setScanTarget} />
          <SeoCard {...context} />
          {!adding && (
            <div>
              <Button
                variant="danger"
                onClick={() => {
                  setConfirmDelete(true);
                }}
              >
                Delete product
              </Button>
            </div>
          )}
        </div>
        <div className="product-editor__side">
          <StatusCard {...context} />
          <ChannelsCard {...context} />
          <CategoryCard {...context} tree={lookups.tree} />
          <OrganisationCard {...context} />
          <CollectionsCard
            {...context}
            collections={lookups.collections}
            onCreate={(title) => {
              setCollectionTitle(title);
            }}
          />
        </div>
      </div>

      <CameraScanner
        open={scanTarget !== null}
        onOpenChange={(open) => {
          if (!open) setScanTarget(null);
        }}
        onCode={(code) => {
          const target = scanTarget;
          setScanTarget(null);
          scanFeedback();
          setForm((current) =>
            target === 'product'
              ? { ...current, barcode: code }
              : {
                  ...current,
                  variants: current.variants.map((row) =>
                    row.localId === target ? { ...row, barcode: code } : row,
                  ),
                },
          );
        }}
      />
      <ConfirmDialog
        open={confirmDelete}
        onOpenChange={setConfirmDelete}
        title="Delete product?"
        message={`Are you sure you want to delete "${form.title}"? This cannot be undone.`}
        confirmLabel="Delete"
        cancelLabel="Cancel"
        tone="danger"
        onConfirm={remove}
      />
      <Dialog open={locationDialog} onOpenChange={setLocationDialog} title="Add location" size="sm">
        <p>Select an existing location</p>
        <ul className="product-editor__picker">
          {pending.map((location) => (
            <li key={location._id}>
              <button
                type="button"
                onClick={() => {
                  addLocation(location);
                }}
              >
                <strong>{location.name}</strong>
                {location.place !== '' && <span> {location.place}</span>}
                {location.isDefault && <span> Default</span>}
              </button>
            </li>
          ))}
        </ul>
        <p>Or create a new location</p>
        <TextField
          label="Location name"
          placeholder="e.g. Warehouse, Kakuma"
          value={newLocation}
          onChange={(event) => {
            setNewLocation(event.target.value);
          }}
        />
        <Button onClick={() => void createLocation()}>Create location</Button>
      </Dialog>
      <CollectionDialog
        key={collectionTitle ?? 'closed'}
        initialTitle={collectionTitle}
        full={!adding}
        onCreated={(choice) => {
          setLookups((current) => ({ ...current, collections: [...current.collections, choice] }));
          // A smart collection gathers its products by its conditions; only a manual one
          // is chosen here.
          if (!choice.automated) {
            setForm((current) => ({
              ...current,
              collectionIds: [...current.collectionIds, choice._id],
            }));
          }
        }}
        onClose={() => {
          setCollectionTitle(null);
        }}
      />
      <Dialog
        open={created}
        title="Product created"
        description="Your product has been saved successfully. What would you like to do next?"
        size="sm"
        footer={
          <>
            <Button
              variant="secondary"
              onClick={() => void navigate('/products', { replace: true })}
            >
              View Products
            </Button>
            <Button
              variant="primary"
              onClick={() => {
                setFormState(emptyForm());
                setCreated(false);
              }}
            >
              Add Another Product
            </Button>
          </>
        }
      />
    </ScreenPage>
  );
}

import { ScanLine, Trash2, X } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import {
  Badge,
  Button,
  Card,
  Checkbox,
  Chip,
  IconButton,
  Select,
  Switch,
  TextField,
} from '../../ui';
import { RichTextField } from '../../ui/richText';
import { SALES_CHANNELS, type CategoryNode, type StockAtLocation } from '../productRecord';
import {
  addOption,
  addOptionValue,
  discountPercent,
  generateVariants,
  MAX_OPTIONS,
  readWhole,
  removeOptionValue,
  splitTags,
  WEIGHT_UNITS,
  type ImageEntry,
  type ProductForm,
  type VariantOption,
  type WeightUnit,
} from './productForm';
import { allNodes, channelSummary, matchingCategories } from './editorPickers';

export type SetForm = (change: (form: ProductForm) => ProductForm) => void;

export interface CardContext {
  form: ProductForm;
  setForm: SetForm;
  /** The add screen shows a few texts differently and has no per-location stock. */
  adding: boolean;
}

/** Sets one field of the form. */
function setter(setForm: SetForm) {
  return <K extends keyof ProductForm>(key: K, value: ProductForm[K]) => {
    setForm((form) => ({ ...form, [key]: value }));
  };
}

export function TitleCard({ form, setForm }: CardContext) {
  const set = setter(setForm);
  return (
    <Card title="Title and description">
      <div className="product-editor__stack">
        <TextField
          label="Title"
          placeholder="Short sleeve t-shirt"
          value={form.title}
          onChange={(event) => {
            set('title', event.target.value);
          }}
        />
        <RichTextField
          label="Description"
          value={form.description}
          onChange={(html) => {
            set('description', html);
          }}
        />
      </div>
    </Card>
  );
}

export function MediaCard({ form, setForm }: CardContext) {
  const add = (files: FileList | null) => {
    if (files === null) return;
    const chosen: ImageEntry[] = [...files].map((file) => ({
      localUrl: URL.createObjectURL(file),
      file,
      uploading: false,
      uploaded: false,
      media: null,
    }));
    setForm((current) => ({ ...current, images: [...current.images, ...chosen] }));
  };
  return (
    <Card title="Media">
      <div className="product-editor__media">
        {form.images.map((image, index) => (
          <figure key={`${image.localUrl}-${String(index)}`} className="product-editor__image">
            <img src={image.localUrl} alt="" />
            {!image.uploaded && (
              <figcaption>{image.uploading ? 'Uploading…' : 'Not uploaded yet'}</figcaption>
            )}
            <IconButton
              size="sm"
              aria-label={`Remove image ${String(index + 1)}`}
              icon={<X />}
              onClick={() => {
                setForm((current) => ({
                  ...current,
                  images: current.images.filter((_, at) => at !== index),
                }));
              }}
            />
          </figure>
        ))}
        <label className="product-editor__upload">
          <span>Add images</span>
          <input
            type="file"
            accept="image/*"
            multiple
            aria-label="Add images"
            onChange={(event) => {
              add(event.target.files);
              event.target.value = '';
            }}
          />
        </label>
      </div>
    </Card>
  );
}

export function PricingCard({ form, setForm, adding }: CardContext) {
  const set = setter(setForm);
  const percent = discountPercent(form.price, form.compareAt);
  return (
    <Card
      title="Pricing"
      actions={
        percent === null ? undefined : (
          <Badge tone="success">{`${String(percent)}${adding ? '% discount' : '% off'}`}</Badge>
        )
      }
    >
      <div className="product-editor__grid">
        <TextField
          label="Price"
          inputMode="decimal"
          start="KES"
          value={form.price}
          onChange={(event) => {
            setForm((current) => ({ ...current, price: event.target.value }));
          }}
        />
        <TextField
          label="Compare-at price"
          inputMode="decimal"
          start="KES"
          value={form.compareAt}
          onChange={(event) => {
            set('compareAt', event.target.value);
          }}
        />
        <TextField
          label="Cost per item"
          inputMode="decimal"
          start="KES"
          value={form.cost}
          onChange={(event) => {
            set('cost', event.target.value);
          }}
        />
      </div>
      <Checkbox
        label="Charge tax on this product (price includes tax)"
        checked={form.taxInclusive}
        onCheckedChange={(checked) => {
          set('taxInclusive', checked);
        }}
      />
    </Card>
  );
}

function countInput(label: string, value: number, onChange: (value: number) => void): ReactNode {
  return (
    <input
      className="product-editor__count"
      aria-label={label}
      inputMode="numeric"
      value={String(value)}
      onChange={(event) => {
        onChange(readWhole(event.target.value) ?? 0);
      }}
    />
  );
}

export function InventoryCard({
  form,
  setForm,
  adding,
  onAddLocation,
}: CardContext & { onAddLocation: () => void }) {
  const set = setter(setForm);
  const change = (index: number, key: 'available' | 'committed' | 'unavailable', value: number) => {
    setForm((current) => ({
      ...current,
      locations: current.locations.map((entry, at) =>
        at === index ? { ...entry, [key]: value } : entry,
      ),
    }));
  };
  const locations = adding ? [] : form.locations;
  return (
    <Card
      title="Inventory"
      actions={
        !adding && form.inventoryTracked ? (
          <Button size="sm" variant="ghost" onClick={onAddLocation}>
            Add location
          </Button>
        ) : undefined
      }
    >
      <Checkbox
        label="Inventory tracked"
        checked={form.inventoryTracked}
        onCheckedChange={(checked) => {
          set('inventoryTracked', checked);
        }}
      />
      {form.inventoryTracked && (
        <>
          <table className="product-editor__table">
            <thead>
              <tr>
                <th>Location</th>
                <th>Unavailable</th>
                <th>Committed</th>
                <th>Available</th>
                <th>On hand</th>
              </tr>
            </thead>
            <tbody>
              {locations.length === 0 ? (
                <tr>
                  <td>Default</td>
                  <td>0</td>
                  <td>0</td>
                  <td>
                    <input
                      className="product-editor__count"
                      aria-label="Available at Default"
                      inputMode="numeric"
                      disabled={form.hasVariants}
                      value={form.stock}
                      onChange={(event) => {
                        set('stock', event.target.value);
                      }}
                    />
                  </td>
                  <td>{form.stock}</td>
                </tr>
              ) : (
                locations.map((entry: StockAtLocation, index) => (
                  <tr key={entry.locationId}>
                    <td>{entry.name || entry.locationId}</td>
                    <td>
                      {countInput(`Unavailable at ${entry.name}`, entry.unavailable, (value) => {
                        change(index, 'unavailable', value);
                      })}
                    </td>
                    <td>
                      {countInput(`Committed at ${entry.name}`, entry.committed, (value) => {
                        change(index, 'committed', value);
                      })}
                    </td>
                    <td>
                      {countInput(`Available at ${entry.name}`, entry.available, (value) => {
                        change(index, 'available', value);
                      })}
                    </td>
                    <td>{String(entry.available + entry.committed + entry.unavailable)}</td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
          <Checkbox
            label="Continue selling when out of stock"
            checked={form.allowBackorder}
            onCheckedChange={(checked) => {
              set('allowBackorder', checked);
            }}
          />
        </>
      )}
    </Card>
  );
}

export function IdentifiersCard({
  form,
  setForm,
  adding,
  onScan,
}: CardContext & { onScan: () => void }) {
  const set = setter(setForm);
  const perVariant = form.hasVariants;
  return (
    <Card title="Identifiers">
      <div className="product-editor__grid">
        {perVariant ? (
          <p className="product-editor__note">
            SKU, barcode, and stock are managed per variant above.
          </p>
        ) : (
          <>
            <TextField
              label="SKU (Stock Keeping Unit)"
              placeholder="RS-001"
              value={form.sku}
              onChange={(event) => {
                set('sku', event.target.value);
              }}
            />
            <TextField
              label={adding ? 'Barcode (ISBN, UPC, GTIN)' : 'Barcode (ISBN, UPC, GTIN, etc.)'}
              placeholder="Scan or type barcode"
              value={form.barcode}
              end={
                <IconButton
                  size="sm"
                  aria-label="Scan barcode"
                  icon={<ScanLine />}
                  onClick={onScan}
                />
              }
              onChange={(event) => {
                set('barcode', event.target.value);
              }}
            />
          </>
        )}
        <TextField
          label="KRA HS Code"
          placeholder="e.g. 99010000"
          hint="Required for eTIMS fiscalization under the Finance Act 2026. Leave blank to use the general goods classification."
          value={form.hsCode}
          onChange={(event) => {
            set('hsCode', event.target.value.toUpperCase());
          }}
        />
      </div>
    </Card>
  );
}

export function ShippingCard({ form, setForm }: CardContext) {
  const set = setter(setForm);
  return (
    <Card title="Shipping">
      <Checkbox
        label="This is a physical product"
        checked={form.physical}
        onCheckedChange={(checked) => {
          set('physical', checked);
        }}
      />
      {form.physical && (
        <div className="product-editor__grid">
          <TextField
            label="Weight"
            inputMode="decimal"
            hint="Used to calculate shipping rates at checkout and label prices during fulfillment."
            value={form.weight}
            onChange={(event) => {
              set('weight', event.target.value);
            }}
          />
          <Select
            label="Unit"
            value={form.weightUnit}
            options={WEIGHT_UNITS.map((unit) => ({ value: unit, label: unit }))}
            onChange={(value) => {
              set('weightUnit', value as WeightUnit);
            }}
          />
        </div>
      )}
    </Card>
  );
}

function OptionEditor({
  option,
  onAddValue,
  onRemoveValue,
  onRemove,
}: {
  option: VariantOption;
  onAddValue: (value: string) => void;
  onRemoveValue: (value: string) => void;
  onRemove: () => void;
}) {
  const [value, setValue] = useState('');
  return (
    <div className="product-editor__option">
      <div className="product-editor__option-head">
        <strong>{option.name}</strong>
        <IconButton
          size="sm"
          aria-label={`Remove option ${option.name}`}
          icon={<Trash2 />}
          onClick={onRemove}
        />
      </div>
      <div className="product-editor__chips">
        {option.values.map((entry) => (
          <Chip
            key={entry}
            onRemove={() => {
              onRemoveValue(entry);
            }}
          >
            {entry}
          </Chip>
        ))}
      </div>
      <TextField
        label={`${option.name} values`}
        placeholder={`Add ${option.name.toLowerCase()}…`}
        value={value}
        onChange={(event) => {
          setValue(event.target.value);
        }}
        onKeyDown={(event) => {
          if (event.key !== 'Enter') return;
          event.preventDefault();
          onAddValue(value);
          setValue('');
        }}
      />
    </div>
  );
}

export function VariantsCard({
  form,
  setForm,
  onScan,
}: CardContext & { onScan: (rowId: string) => void }) {
  const [optionName, setOptionName] = useState('');
  const withOptions = (change: (options: VariantOption[]) => VariantOption[]) => {
    setForm((current) => {
      const options = change(current.options);
      return {
        ...current,
        options,
        hasVariants: options.length > 0,
        variants: generateVariants(options, current.variants, current.price),
      };
    });
  };
  const setRow = (id: string, key: 'price' | 'stock' | 'sku' | 'barcode', value: string) => {
    setForm((current) => ({
      ...current,
      variants: current.variants.map((row) =>
        row.localId === id ? { ...row, [key]: value } : row,
      ),
    }));
  };
  return (
    <Card title="Variants">
      <Switch
        label="This product has options, like size or color"
        checked={form.hasVariants}
        onCheckedChange={(checked) => {
          setForm((current) =>
            checked
              ? { ...current, hasVariants: true }
              : { ...current, hasVariants: false, options: [], variants: [] },
          );
        }}
      />
      {form.hasVariants && (
        <div className="product-editor__stack">
          {form.options.map((option, index) => (
            <OptionEditor
              key={option.name}
              option={option}
              onAddValue={(value) => {
                withOptions((options) => addOptionValue(options, index, value));
              }}
              onRemoveValue={(value) => {
                withOptions((options) => removeOptionValue(options, index, value));
              }}
              onRemove={() => {
                withOptions((options) => options.filter((_, at) => at !== index));
              }}
            />
          ))}
          {form.options.length < MAX_OPTIONS && (
            <TextField
              label="Option name"
              placeholder="Size, Color, Material…"
              value={optionName}
              onChange={(event) => {
                setOptionName(event.target.value);
              }}
              onKeyDown={(event) => {
                if (event.key !== 'Enter') return;
                event.preventDefault();
                withOptions((options) => addOption(options, optionName));
                setOptionName('');
              }}
            />
          )}
          {form.variants.length > 0 && (
            <table className="product-editor__table" aria-label="Variants">
              <thead>
                <tr>
                  <th>Variant</th>
                  <th>Price</th>
                  <th>Stock</th>
                  <th>SKU</th>
                  <th>Barcode</th>
                </tr>
              </thead>
              <tbody>
                {form.variants.map((row) => (
                  <tr key={row.localId}>
                    <td>{row.name}</td>
                    {(['price', 'stock', 'sku'] as const).map((key) => (
                      <td key={key}>
                        <input
                          className="product-editor__cell"
                          aria-label={`${key === 'sku' ? 'SKU' : key === 'price' ? 'Price' : 'Stock'} of ${row.name}`}
                          value={row[key]}
                          onChange={(event) => {
                            setRow(row.localId, key, event.target.value);
                          }}
                        />
                      </td>
                    ))}
                    <td className="product-editor__barcode-cell">
                      <input
                        className="product-editor__cell"
                        aria-label={`Barcode of ${row.name}`}
                        value={row.barcode}
                        onChange={(event) => {
                          setRow(row.localId, 'barcode', event.target.value);
                        }}
                      />
                      <IconButton
                        size="sm"
                        aria-label={`Scan barcode of ${row.name}`}
                        icon={<ScanLine />}
                        onClick={() => {
                          onScan(row.localId);
                        }}
                      />
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </div>
      )}
    </Card>
  );
}

/** "maize-flour" from "Maize  Flour": the address word the preview shows. */
function previewHandle(title: string, empty: string): string {
  const trimmed = title.trim();
  return trimmed === '' ? empty : trimmed.toLowerCase().replace(/\s+/g, '-');
}

export function SeoCard({ form, setForm, adding }: CardContext) {
  const set = setter(setForm);
  const [open, setOpen] = useState(form.seoTitle !== '' || form.seoDescription !== '');
  const plainDescription = form.description
    .replace(/<[^>]*>/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  return (
    <Card
      title="Search engine listing"
      actions={
        <Button
          size="sm"
          variant="ghost"
          onClick={() => {
            setOpen(!open);
          }}
        >
          {open ? 'Hide' : 'Edit'}
        </Button>
      }
    >
      <div className="product-editor__seo-preview">
        <div className="product-editor__seo-title">
          {form.seoTitle || form.title || 'Page title'}
        </div>
        <div className="product-editor__seo-address">
          {`/products/${previewHandle(form.title, adding ? 'product-name' : 'product')}`}
        </div>
        <div className="product-editor__seo-description">
          {form.seoDescription ||
            plainDescription ||
            (adding ? 'Add a meta description to see a preview here.' : 'Add a meta description…')}
        </div>
      </div>
      {open && (
        <div className="product-editor__stack">
          <TextField
            label="SEO title"
            hint={`${String(form.seoTitle.length)} of 70 characters used`}
            value={form.seoTitle}
            onChange={(event) => {
              set('seoTitle', event.target.value);
            }}
          />
          <TextField
            label="Meta description"
            hint={`${String(form.seoDescription.length)} of 160 characters used`}
            value={form.seoDescription}
            onChange={(event) => {
              set('seoDescription', event.target.value);
            }}
          />
        </div>
      )}
    </Card>
  );
}

export function StatusCard({ form, setForm }: CardContext) {
  return (
    <Card title="Status">
      <Select
        label="Status"
        value={form.status}
        options={[
          { value: 'active', label: 'Active' },
          { value: 'draft', label: 'Draft' },
        ]}
        onChange={(value) => {
          setForm((current) => ({ ...current, status: value === 'active' ? 'active' : 'draft' }));
        }}
      />
    </Card>
  );
}

export function ChannelsCard({ form, setForm }: CardContext) {
  return (
    <Card title="Publishing" subtitle={channelSummary(form.channels.length)}>
      <div className="product-editor__stack">
        {SALES_CHANNELS.map((channel) => (
          <Switch
            key={channel.key}
            label={channel.label}
            checked={form.channels.includes(channel.key)}
            onCheckedChange={(checked) => {
              setForm((current) => ({
                ...current,
                channels: checked
                  ? [...current.channels.filter((key) => key !== channel.key), channel.key]
                  : current.channels.filter((key) => key !== channel.key),
              }));
            }}
          />
        ))}
      </div>
    </Card>
  );
}

export function CategoryCard({
  form,
  setForm,
  tree,
}: CardContext & { tree: readonly CategoryNode[] }) {
  const [search, setSearch] = useState('');
  const [browsing, setBrowsing] = useState<CategoryNode | null>(null);
  const chosen = allNodes(tree).find((node) => node.category._id === form.categoryId);
  const choose = (id: string) => {
    setForm((current) => ({ ...current, categoryId: id }));
    setSearch('');
    setBrowsing(null);
  };
  const listed =
    search.trim() !== '' ? matchingCategories(tree, search) : (browsing?.children ?? tree);
  return (
    <Card title="Category">
      <p className="product-editor__note">
        {chosen?.path ?? (form.categoryId === '' ? 'Select category' : form.categoryId)}
      </p>
      <TextField
        label="Search categories"
        value={search}
        onChange={(event) => {
          setSearch(event.target.value);
        }}
      />
      {browsing !== null && search.trim() === '' && (
        <Button
          size="sm"
          variant="ghost"
          onClick={() => {
            setBrowsing(allNodes(tree).find((node) => node.children.includes(browsing)) ?? null);
          }}
        >
          Back
        </Button>
      )}
      <ul className="product-editor__picker">
        {listed.length === 0 && <li>No categories found</li>}
        {listed.map((node) => (
          <li key={node.category._id}>
            <button
              type="button"
              onClick={() => {
                if (search.trim() === '' && node.children.length > 0) setBrowsing(node);
                else choose(node.category._id);
              }}
            >
              {search.trim() === '' ? node.category.name : node.path}
            </button>
          </li>
        ))}
      </ul>
    </Card>
  );
}

export function OrganisationCard({ form, setForm }: CardContext) {
  const set = setter(setForm);
  const [tag, setTag] = useState('');
  const tags = splitTags(form.tags);
  return (
    <Card title="Product organization">
      <div className="product-editor__stack">
        <TextField
          label="Vendor"
          value={form.vendor}
          onChange={(event) => {
            set('vendor', event.target.value);
          }}
        />
        <TextField
          label="Product type"
          value={form.productType}
          onChange={(event) => {
            set('productType', event.target.value);
          }}
        />
        <TextField
          label="Tags"
          hint="Press Enter to add a tag"
          value={tag}
          onChange={(event) => {
            setTag(event.target.value);
          }}
          onKeyDown={(event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            const added = tag.trim();
            if (added !== '' && !tags.includes(added)) set('tags', [...tags, added].join(', '));
            setTag('');
          }}
        />
        <div className="product-editor__chips">
          {tags.map((entry) => (
            <Chip
              key={entry}
              onRemove={() => {
                set('tags', tags.filter((other) => other !== entry).join(', '));
              }}
            >
              {entry}
            </Chip>
          ))}
        </div>
      </div>
    </Card>
  );
}

export interface CollectionChoice {
  _id: string;
  title: string;
  /** A smart collection: its conditions choose its products, a product cannot pick it. */
  automated: boolean;
}

export function CollectionsCard({
  form,
  setForm,
  collections,
  onCreate,
}: CardContext & { collections: readonly CollectionChoice[]; onCreate: (title: string) => void }) {
  const [filter, setFilter] = useState('');
  const wanted = filter.trim().toLowerCase();
  const offered = collections.filter(
    (collection) =>
      !collection.automated &&
      !form.collectionIds.includes(collection._id) &&
      collection.title.toLowerCase().includes(wanted),
  );
  const titleOf = (id: string) =>
    collections.find((collection) => collection._id === id)?.title ?? id;
  return (
    <Card title="Collections">
      <TextField
        label="Search collections"
        value={filter}
        onChange={(event) => {
          setFilter(event.target.value);
        }}
      />
      {wanted !== '' && (
        <ul className="product-editor__picker">
          {offered.length === 0 && <li>No matching collections</li>}
          {offered.map((collection) => (
            <li key={collection._id}>
              <button
                type="button"
                onClick={() => {
                  setForm((current) => ({
                    ...current,
                    collectionIds: [...current.collectionIds, collection._id],
                  }));
                  setFilter('');
                }}
              >
                {collection.title}
              </button>
            </li>
          ))}
          <li>
            <button
              type="button"
              onClick={() => {
                onCreate(filter.trim());
                setFilter('');
              }}
            >
              {`Create "${filter.trim()}"`}
            </button>
          </li>
        </ul>
      )}
      {form.collectionIds.length === 0 && wanted === '' && (
        <Button
          size="sm"
          variant="ghost"
          onClick={() => {
            onCreate('');
          }}
        >
          + Create a new collection
        </Button>
      )}
      <div className="product-editor__chips">
        {form.collectionIds.map((id) => (
          <Chip
            key={id}
            onRemove={() => {
              setForm((current) => ({
                ...current,
                collectionIds: current.collectionIds.filter((other) => other !== id),
              }));
            }}
          >
            {titleOf(id)}
          </Chip>
        ))}
      </div>
    </Card>
  );
}

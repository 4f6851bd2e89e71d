/**
 * The product fields a CSV column can be mapped to, in the order the mapping step lists
 * them, with the other column names each is known by in sellers' and suppliers' sheets.
 */

export type FieldGroup =
  | 'Basic'
  | 'Identifiers'
  | 'Variants'
  | 'Pricing'
  | 'Inventory'
  | 'Shipping'
  | 'Order'
  | 'Policy'
  | 'Media'
  | 'SEO';

/**
 * What a cell must hold: free text, a number, a whole number (the backend keeps counts
 * whole and refuses 2.5 units), a yes/no flag, or one word of a fixed list.
 */
export type FieldType =
  | { readonly kind: 'text' }
  | { readonly kind: 'number' }
  | { readonly kind: 'whole' }
  | { readonly kind: 'flag' }
  | { readonly kind: 'oneOf'; readonly values: readonly string[] };

export interface ProductField {
  readonly key: string;
  readonly label: string;
  readonly group: FieldGroup;
  readonly type: FieldType;
  readonly required: boolean;
  readonly aliases: readonly string[];
}

const TEXT: FieldType = { kind: 'text' };
const NUMBER: FieldType = { kind: 'number' };
const WHOLE: FieldType = { kind: 'whole' };
const FLAG: FieldType = { kind: 'flag' };

function field(
  key: string,
  label: string,
  group: FieldGroup,
  type: FieldType,
  aliases: readonly string[],
  required = false,
): ProductField {
  return { key, label, group, type, required, aliases };
}

function optionFields(n: 1 | 2 | 3): ProductField[] {
  return [
    field(`option${n}_name`, `Option ${n} Name`, 'Variants', TEXT, [
      `option${n} name`,
      `option ${n} name`,
      `variant option name ${n}`,
    ]),
    field(`option${n}_value`, `Option ${n} Value`, 'Variants', TEXT, [
      `option${n} value`,
      `option ${n} value`,
      `variant option value ${n}`,
    ]),
  ];
}

function dimensionField(key: 'length' | 'width' | 'height', label: string): ProductField {
  return field(key, `${label} (cm)`, 'Shipping', NUMBER, [key, `package ${key}`, `${key} (cm)`]);
}

export const PRODUCT_FIELDS: readonly ProductField[] = [
  field(
    'title',
    'Title',
    'Basic',
    TEXT,
    ['product title', 'name', 'product name', 'item name'],
    true,
  ),
  field('handle', 'Handle / Slug', 'Basic', TEXT, [
    'handle',
    'slug',
    'url handle',
    'url slug',
    'permalink',
  ]),
  field('description', 'Description', 'Basic', TEXT, [
    'product description',
    'body',
    'body html',
    'body (html)',
    'long description',
    'content',
  ]),
  field('short_desc', 'Short Description', 'Basic', TEXT, [
    'short description',
    'summary',
    'excerpt',
    'brief',
  ]),
  field('brand_name', 'Brand Name', 'Basic', TEXT, ['brand', 'vendor', 'manufacturer', 'maker']),
  field('tags', 'Tags', 'Basic', TEXT, ['product tags', 'keywords', 'labels']),
  field(
    'condition',
    'Condition',
    'Basic',
    { kind: 'oneOf', values: ['new', 'used', 'refurbished', 'open_box'] },
    ['product condition', 'item condition'],
  ),
  field('status', 'Status', 'Basic', { kind: 'oneOf', values: ['draft', 'active', 'archived'] }, [
    'product status',
    'published',
    'visibility',
  ]),
  field('sku', 'SKU', 'Identifiers', TEXT, ['variant sku', 'item sku', 'product sku', 'sku/upc']),
  field('barcode', 'Barcode', 'Identifiers', TEXT, [
    'upc',
    'ean',
    'isbn',
    'gtin',
    'variant barcode',
  ]),
  field(
    'barcode_type',
    'Barcode Type',
    'Identifiers',
    { kind: 'oneOf', values: ['UPC', 'EAN', 'ISBN', 'GTIN'] },
    ['barcode type', 'code type'],
  ),
  ...optionFields(1),
  ...optionFields(2),
  ...optionFields(3),
  // A column headed "Cost" holds what the shop pays, never what it sells for: it is known
  // as the cost price, not as the price.
  field(
    'price',
    'Price',
    'Pricing',
    NUMBER,
    ['variant price', 'sale price', 'selling price', 'amount'],
    true,
  ),
  field('compare_at', 'Compare-at Price', 'Pricing', NUMBER, [
    'compare at price',
    'compare-at price',
    'original price',
    'regular price',
    'was price',
    'msrp',
    'variant compare at price',
  ]),
  field('cost_price', 'Cost Price', 'Pricing', NUMBER, [
    'cost',
    'cost per item',
    'cost price',
    'cogs',
    'cost of goods',
  ]),
  field('currency', 'Currency', 'Pricing', TEXT, ['currency code', 'price currency']),
  field('tax_class', 'Tax Class', 'Pricing', TEXT, ['tax class', 'tax category', 'tax type']),
  field('tax_inclusive', 'Tax Inclusive', 'Pricing', FLAG, [
    'tax included',
    'includes tax',
    'price includes tax',
  ]),
  field('stock', 'Stock', 'Inventory', WHOLE, [
    'quantity',
    'inventory',
    'qty',
    'stock quantity',
    'inventory qty',
    'variant inventory qty',
    'available',
  ]),
  field('low_stock_alert', 'Low Stock Alert', 'Inventory', WHOLE, [
    'low stock threshold',
    'reorder point',
    'low stock',
  ]),
  field('weight', 'Weight (grams)', 'Shipping', NUMBER, [
    'weight',
    'variant weight',
    'weight (g)',
    'weight (grams)',
    'shipping weight',
    'variant grams',
  ]),
  dimensionField('length', 'Length'),
  dimensionField('width', 'Width'),
  dimensionField('height', 'Height'),
  field('shipping_class', 'Shipping Class', 'Shipping', TEXT, [
    'shipping class',
    'shipping category',
    'delivery class',
  ]),
  field('free_shipping', 'Free Shipping', 'Shipping', FLAG, ['free shipping', 'free delivery']),
  field('ships_from', 'Ships From', 'Shipping', TEXT, [
    'ships from',
    'origin',
    'warehouse',
    'ship from location',
  ]),
  field('min_order_qty', 'Min Order Qty', 'Order', WHOLE, [
    'minimum order',
    'min qty',
    'minimum quantity',
  ]),
  field('max_order_qty', 'Max Order Qty', 'Order', WHOLE, [
    'maximum order',
    'max qty',
    'maximum quantity',
  ]),
  field('allow_backorder', 'Allow Backorder', 'Order', FLAG, [
    'backorder',
    'allow backorders',
    'backorder allowed',
  ]),
  field('return_policy', 'Return Policy', 'Policy', TEXT, [
    'return policy',
    'returns',
    'return window',
  ]),
  field('image_url', 'Product Image URL', 'Media', TEXT, [
    'image src',
    'image url',
    'product image',
    'main image',
    'featured image',
    'image 1',
  ]),
  field('image_position', 'Image Position', 'Media', WHOLE, [
    'image position',
    'image order',
    'image sort',
  ]),
  field('image_alt', 'Image Alt Text', 'Media', TEXT, ['image alt text', 'image alt', 'alt text']),
  field('variant_image', 'Variant Image URL', 'Media', TEXT, [
    'variant image',
    'variant image url',
    'option image',
  ]),
  field('seo_title', 'SEO Title', 'SEO', TEXT, [
    'meta title',
    'seo title',
    'page title',
    'browser title',
  ]),
  field('seo_description', 'SEO Description', 'SEO', TEXT, [
    'meta description',
    'seo description',
    'page description',
  ]),
];

export const FIELD_GROUPS: readonly FieldGroup[] = [
  'Basic',
  'Identifiers',
  'Variants',
  'Pricing',
  'Inventory',
  'Shipping',
  'Order',
  'Policy',
  'Media',
  'SEO',
];

export const REQUIRED_FIELDS = PRODUCT_FIELDS.filter((entry) => entry.required);

/** The most products one import creates: a larger file is refused before anything is sent. */
export const MAX_PRODUCTS_PER_IMPORT = 1000;

export const OPTION_NUMBERS = [1, 2, 3] as const;

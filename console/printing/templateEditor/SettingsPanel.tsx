import { Palette } from 'lucide-react';
import { Button, Switch } from '../../ui';
import type { DocumentType } from '../templates/documentTypes';
import type {
  HeaderLayout,
  HeadingWeight,
  PaperSize,
  SettingsSection,
  TemplateSettings,
} from '../templates/settings';
import type { DocumentLanguage } from '../templates/labels';
import { BlocksEditor } from './BlocksEditor';
import {
  ChoiceControl,
  ColourControl,
  NumberControl,
  SettingsGroup,
  TextControl,
} from './SettingsControls';
import {
  NUMBER_CONTROLS,
  marginRange,
  withBlockAdded,
  withBlockChanged,
  withBlockRemoved,
  withField,
} from './settingsEdits';

const WEIGHTS: readonly { value: HeadingWeight; label: string }[] = [
  { value: 'regular', label: 'Regular' },
  { value: 'semibold', label: 'Semibold' },
  { value: 'bold', label: 'Bold' },
];
const PAPERS: readonly { value: PaperSize; label: string }[] = [
  { value: 'a4', label: 'A4' },
  { value: 'letter', label: 'US Letter' },
  { value: 'receipt', label: 'Receipt (80 mm)' },
];
const LOGO_STYLES = [
  { value: 'square', label: 'Square' },
  { value: 'horizontal', label: 'Horizontal' },
] as const;
const LOGO_ALIGNS = [
  { value: 'left', label: 'Left' },
  { value: 'center', label: 'Center' },
] as const;
const LOGO_POSITIONS = [
  { value: 'left', label: 'Left' },
  { value: 'center', label: 'Center' },
  { value: 'right', label: 'Right' },
] as const;
const LANGUAGES: readonly { value: DocumentLanguage; label: string }[] = [
  { value: 'en', label: 'English' },
  { value: 'sw', label: 'Kiswahili' },
];
const LAYOUTS: readonly { value: HeaderLayout; label: string }[] = [
  { value: 'split', label: 'Split' },
  { value: 'stacked', label: 'Stacked' },
  { value: 'centered', label: 'Centered' },
];

export interface SettingsPanelProps {
  type: DocumentType;
  settings: TemplateSettings;
  edit: (change: (settings: TemplateSettings) => TemplateSettings) => void;
  /** Whether the seller has a live storefront theme to import from; null while unknown. */
  hasLiveTheme: boolean | null;
  onImportTheme: () => void;
}

/** Every setting of a template, in groups; each control writes the field it is named for. */
export function SettingsPanel({
  type,
  settings,
  edit,
  hasLiveTheme,
  onImportTheme,
}: SettingsPanelProps) {
  const put =
    <S extends SettingsSection, K extends keyof TemplateSettings[S]>(section: S, field: K) =>
    (value: TemplateSettings[S][K]) => {
      edit((current) => withField(current, section, field, value));
    };
  const { branding, header, manifest, footer } = settings;
  const isManifest = type === 'deliveryManifest';

  const toggles = <S extends SettingsSection>(
    section: S,
    rows: readonly (readonly [keyof TemplateSettings[S] & string, string])[],
  ) =>
    rows.map(([field, label]) => (
      <Switch
        key={field}
        label={label}
        checked={settings[section][field] === true}
        onCheckedChange={(on) => {
          put(section, field)(on as TemplateSettings[S][typeof field]);
        }}
      />
    ));

  return (
    <div className="settings-panel">
      <SettingsGroup title="Colors" defaultOpen>
        <div className="settings-panel__import">
          <Button
            size="sm"
            icon={<Palette />}
            disabled={hasLiveTheme === null}
            onClick={onImportTheme}
          >
            Import from storefront theme
          </Button>
          <p className="settings-panel__hint">
            {hasLiveTheme === false
              ? 'Publish a theme in Online store → Themes first.'
              : 'Pulls accent, text, muted colors and heading font from your live theme.'}
          </p>
        </div>
        <ColourControl
          label="Accent color"
          value={branding.accent_color}
          onChange={put('branding', 'accent_color')}
        />
        <ColourControl
          label="Text color"
          value={branding.text_color}
          onChange={put('branding', 'text_color')}
        />
        <ColourControl
          label="Muted text"
          value={branding.muted_color}
          onChange={put('branding', 'muted_color')}
        />
        <ColourControl
          label="Border"
          value={branding.border_color}
          onChange={put('branding', 'border_color')}
        />
        <ColourControl
          label="Table header background"
          value={branding.table_header_bg}
          onChange={put('branding', 'table_header_bg')}
        />
        <ColourControl
          label="Section background"
          value={branding.section_bg}
          onChange={put('branding', 'section_bg')}
        />
      </SettingsGroup>

      <SettingsGroup title="Typography">
        <TextControl
          label="Font family"
          value={branding.font_family}
          placeholder="System font"
          onChange={put('branding', 'font_family')}
        />
        <NumberControl
          label="Body text size"
          unit="px"
          value={branding.body_size_px}
          range={NUMBER_CONTROLS.body_size_px}
          onChange={put('branding', 'body_size_px')}
        />
        <NumberControl
          label="Heading size"
          unit="px"
          value={branding.heading_size_px}
          range={NUMBER_CONTROLS.heading_size_px}
          onChange={put('branding', 'heading_size_px')}
        />
        <NumberControl
          label="Totals size"
          unit="px"
          value={branding.totals_size_px}
          range={NUMBER_CONTROLS.totals_size_px}
          onChange={put('branding', 'totals_size_px')}
        />
        <ChoiceControl
          label="Heading weight"
          value={branding.heading_weight}
          options={WEIGHTS}
          onChange={put('branding', 'heading_weight')}
        />
        <NumberControl
          label="Label letter-spacing"
          unit="px"
          value={branding.label_letter_spacing_px}
          range={NUMBER_CONTROLS.label_letter_spacing_px}
          onChange={put('branding', 'label_letter_spacing_px')}
        />
      </SettingsGroup>

      <SettingsGroup title="Paper & margins">
        <ChoiceControl
          label="Paper size"
          value={branding.paper_size}
          options={PAPERS}
          onChange={put('branding', 'paper_size')}
        />
        <NumberControl
          label="Page margin"
          unit="mm"
          value={branding.page_margin_mm}
          range={marginRange(branding.paper_size)}
          onChange={put('branding', 'page_margin_mm')}
        />
      </SettingsGroup>

      <SettingsGroup title="Logo & store name">
        <Switch
          label="Show store name"
          checked={header.show_store_name}
          onCheckedChange={put('header', 'show_store_name')}
        />
        <Switch
          label="Show store logo"
          checked={branding.show_logo}
          onCheckedChange={put('branding', 'show_logo')}
        />
        <ChoiceControl
          label="Logo style"
          value={branding.logo_style}
          options={LOGO_STYLES}
          onChange={put('branding', 'logo_style')}
        />
        <ChoiceControl
          label="Logo alignment"
          value={branding.logo_align}
          options={LOGO_ALIGNS}
          onChange={put('branding', 'logo_align')}
        />
        <NumberControl
          label="Logo max width"
          unit="px"
          value={branding.logo_max_width_px}
          range={NUMBER_CONTROLS.logo_max_width_px}
          onChange={put('branding', 'logo_max_width_px')}
        />
        <NumberControl
          label="Logo max height"
          unit="px"
          value={branding.logo_max_height_px}
          range={NUMBER_CONTROLS.logo_max_height_px}
          onChange={put('branding', 'logo_max_height_px')}
        />
      </SettingsGroup>

      <SettingsGroup title="Language">
        <ChoiceControl
          label="Document language"
          value={branding.language}
          options={LANGUAGES}
          onChange={put('branding', 'language')}
        />
      </SettingsGroup>

      <SettingsGroup title="Header">
        <ChoiceControl
          label="Layout"
          value={header.layout}
          options={LAYOUTS}
          onChange={put('header', 'layout')}
        />
        {header.layout === 'split' && (
          <ChoiceControl
            label="Logo position"
            value={header.logo_position}
            options={LOGO_POSITIONS}
            onChange={put('header', 'logo_position')}
          />
        )}
        <TextControl
          label="Document title"
          value={header.document_title}
          onChange={put('header', 'document_title')}
        />
        <NumberControl
          label="Title size"
          unit="px"
          value={header.title_size_px}
          range={NUMBER_CONTROLS.title_size_px}
          onChange={put('header', 'title_size_px')}
        />
        <TextControl
          label="Tagline (under store name)"
          value={header.tagline}
          onChange={put('header', 'tagline')}
        />
        {toggles('header', [
          ['show_store_address', 'Show store address'],
          ['show_store_contact', 'Show email and phone'],
          ['show_document_number', 'Show order number'],
          ['show_document_date', 'Show date'],
          ['show_status_badge', 'Show payment status badge'],
        ])}
      </SettingsGroup>

      {!isManifest && (
        <>
          <SettingsGroup title="Customer">
            {toggles('customer', [
              ['show_billing_address', 'Show billing address'],
              ['show_shipping_address', 'Show shipping address'],
              ['show_email', 'Show email'],
              ['show_phone', 'Show phone'],
            ])}
          </SettingsGroup>
          <SettingsGroup title="Line items">
            {toggles('line_items', [
              ['show_product_image', 'Show product image'],
              ['show_sku', 'Show SKU column'],
              ['show_variant', 'Show variant name'],
              ['show_line_number', 'Show line numbers'],
              ['show_unit_price', 'Show unit price'],
              ['show_amount', 'Show amount (unit × qty)'],
            ])}
          </SettingsGroup>
          <SettingsGroup title="Totals">
            {toggles('totals', [
              ['show_subtotal', 'Subtotal'],
              ['show_discount', 'Discount'],
              ['show_shipping', 'Shipping'],
              ['show_service_fee', 'Transaction fee'],
              ['show_tax', 'Tax'],
              ['show_payment_method', 'Payment method'],
            ])}
          </SettingsGroup>
        </>
      )}

      {isManifest && (
        <SettingsGroup title="Run sheet" defaultOpen>
          <TextControl
            label="Rider name"
            value={manifest.rider_name}
            onChange={put('manifest', 'rider_name')}
          />
          <TextControl
            label="Rider phone"
            value={manifest.rider_phone}
            placeholder="Blank prints a handwriting line"
            onChange={put('manifest', 'rider_phone')}
          />
          {toggles('manifest', [
            ['show_phone_column', 'Phone column'],
            ['show_address_column', 'Address column'],
            ['show_cod_column', 'COD cash-to-collect column'],
            ['show_delivery_fee_column', 'Delivery fee column'],
            ['show_items_column', 'Items summary column'],
            ['show_signature_column', 'Customer signature column'],
          ])}
        </SettingsGroup>
      )}

      <SettingsGroup title="Custom blocks">
        <BlocksEditor
          blocks={settings.blocks}
          onAdd={(kind) => {
            edit((current) => withBlockAdded(current, kind));
          }}
          onRemove={(id) => {
            edit((current) => withBlockRemoved(current, id));
          }}
          onChange={(id, fields) => {
            edit((current) => withBlockChanged(current, id, fields));
          }}
        />
      </SettingsGroup>

      {type === 'invoice' && (
        <SettingsGroup title="Invoice">
          <TextControl
            label="Payment terms"
            value={settings.invoice.payment_terms}
            placeholder="Due on receipt"
            onChange={put('invoice', 'payment_terms')}
          />
        </SettingsGroup>
      )}

      {type === 'quotation' && (
        <SettingsGroup title="Quotation">
          <NumberControl
            label="Validity (days)"
            value={settings.quotation.validity_days}
            range={NUMBER_CONTROLS.validity_days}
            onChange={put('quotation', 'validity_days')}
          />
        </SettingsGroup>
      )}

      {!isManifest && (
        <SettingsGroup title="Footer">
          <Switch
            label="Show thank-you line"
            checked={footer.show_thank_you}
            onCheckedChange={put('footer', 'show_thank_you')}
          />
          <TextControl
            label="Thank-you message"
            value={footer.thank_you_message}
            onChange={put('footer', 'thank_you_message')}
          />
          <Switch
            label="Show help contact line"
            checked={footer.show_help_line}
            onCheckedChange={put('footer', 'show_help_line')}
          />
        </SettingsGroup>
      )}
    </div>
  );
}

import { GallerySection, Specimen } from '../GallerySection';

const COLOURS = [
  { name: 'brand', token: '--color-brand' },
  { name: 'brand-hover', token: '--color-brand-hover' },
  { name: 'brand-soft', token: '--color-brand-soft' },
  { name: 'brand-subtle', token: '--color-brand-subtle' },
  { name: 'bg', token: '--color-bg' },
  { name: 'surface', token: '--color-surface' },
  { name: 'surface-sunken', token: '--color-surface-sunken' },
  { name: 'border', token: '--color-border' },
  { name: 'border-input', token: '--color-border-input' },
  { name: 'text-muted', token: '--color-text-muted' },
  { name: 'text', token: '--color-text' },
  { name: 'focus', token: '--color-focus' },
] as const;

const STATUSES = ['success', 'warning', 'danger', 'info'] as const;

const TYPE_SCALE = [
  { name: 'display', size: '30', sample: 'KES 48,250.00' },
  { name: 'heading', size: '24', sample: 'Orders' },
  { name: 'title', size: '20', sample: 'Add customer' },
  { name: 'lead', size: '18', sample: 'Charge at the till' },
  { name: 'body', size: '16', sample: 'Sugar 1 kg, 12 in stock at Kariakor' },
  { name: 'small', size: '14', sample: 'Paid by M-Pesa · 10:42' },
  { name: 'caption', size: '12', sample: 'LAST SYNCED 2 MINUTES AGO' },
] as const;

const SPACES = ['1', '2', '3', '4', '5', '6', '8', '10', '12', '16'] as const;
const SHADOWS = ['1', '2', '3'] as const;

export function FoundationsSection() {
  return (
    <GallerySection
      id="foundations"
      title="Foundations"
      description="Tokens every screen draws from: colour, type, spacing, radius and elevation. Screens use the variables, never raw values."
    >
      <Specimen label="Colour">
        <ul className="gallery-swatches">
          {COLOURS.map((colour) => (
            <li key={colour.name} className="gallery-swatch">
              <span className={`gallery-swatch__chip gallery-swatch__chip--${colour.name}`} />
              <code className="gallery-swatch__name">{colour.token}</code>
            </li>
          ))}
        </ul>
      </Specimen>
      <Specimen label="Status colours (text on soft background)">
        <ul className="gallery-statuses">
          {STATUSES.map((status) => (
            <li key={status} className={`gallery-status gallery-status--${status}`}>
              <strong>{status}</strong>
              <code>--color-{status}-soft</code>
            </li>
          ))}
        </ul>
      </Specimen>
      <Specimen label="Type scale (system fonts)" layout="stack">
        {TYPE_SCALE.map((step) => (
          <p key={step.name} className={`gallery-type gallery-type--${step.name}`}>
            <code className="gallery-type__token">
              {step.name} · {step.size}
            </code>
            <span className="gallery-type__sample">{step.sample}</span>
          </p>
        ))}
      </Specimen>
      <Specimen label="Spacing (4 px grid)" layout="stack">
        {SPACES.map((space) => (
          <div key={space} className="gallery-space">
            <code className="gallery-space__token">--space-{space}</code>
            <span className={`gallery-space__bar gallery-space__bar--${space}`} />
          </div>
        ))}
      </Specimen>
      <Specimen label="Radius and elevation">
        {SHADOWS.map((shadow) => (
          <div key={shadow} className={`gallery-elevation gallery-elevation--${shadow}`}>
            <code>--shadow-{shadow}</code>
          </div>
        ))}
      </Specimen>
    </GallerySection>
  );
}

import { Banknote, ChevronDown, Ellipsis, Pencil, Plus, Printer, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { Button, IconButton, Tooltip } from '../../../ui';
import { GallerySection, Specimen } from '../GallerySection';

export function ButtonsSection() {
  const [saving, setSaving] = useState(false);
  return (
    <GallerySection
      id="buttons"
      title="Buttons"
      description="One primary action per view. The till size is 56 px high for thumbs at the counter; icon-only buttons always carry a label for screen readers."
    >
      <Specimen label="Variants">
        <Button variant="primary">Save product</Button>
        <Button variant="secondary">Export</Button>
        <Button variant="ghost">Cancel</Button>
        <Button variant="danger">Delete</Button>
      </Specimen>
      <Specimen label="Sizes">
        <Button variant="primary" size="sm">
          Small
        </Button>
        <Button variant="primary" size="md">
          Medium
        </Button>
        <Button variant="primary" size="lg">
          Large
        </Button>
        <Button variant="primary" size="till" icon={<Banknote />}>
          Charge KES 1,250.00
        </Button>
      </Specimen>
      <Specimen label="With icons">
        <Button variant="primary" icon={<Plus />}>
          Add product
        </Button>
        <Button icon={<Printer />}>Print receipt</Button>
        <Button variant="ghost" iconEnd={<ChevronDown />}>
          More actions
        </Button>
        <Button variant="danger" icon={<Trash2 />}>
          Remove
        </Button>
      </Specimen>
      <Specimen label="Loading and disabled">
        <Button
          variant="primary"
          loading={saving}
          onClick={() => {
            setSaving(true);
            window.setTimeout(() => {
              setSaving(false);
            }, 1500);
          }}
        >
          {saving ? 'Saving' : 'Press to save'}
        </Button>
        <Button variant="primary" loading>
          Saving
        </Button>
        <Button loading>Loading</Button>
        <Button variant="primary" disabled>
          Disabled
        </Button>
        <Button disabled>Disabled</Button>
        <Button variant="ghost" disabled>
          Disabled
        </Button>
      </Specimen>
      <Specimen label="Icon buttons (with tooltips)">
        <Tooltip content="Edit">
          <IconButton aria-label="Edit" icon={<Pencil />} />
        </Tooltip>
        <Tooltip content="Print">
          <IconButton aria-label="Print" icon={<Printer />} variant="secondary" />
        </Tooltip>
        <Tooltip content="More actions">
          <IconButton aria-label="More actions" icon={<Ellipsis />} />
        </Tooltip>
        <IconButton aria-label="Add item" icon={<Plus />} variant="primary" />
        <IconButton aria-label="Delete" icon={<Trash2 />} variant="danger" />
        <IconButton
          aria-label="Add item at the till"
          icon={<Plus />}
          variant="primary"
          size="till"
        />
        <IconButton aria-label="Delete (unavailable)" icon={<Trash2 />} disabled />
      </Specimen>
      <Specimen label="Full width" layout="stack">
        <div className="gallery-panel gallery-panel--narrow gallery-panel--stack">
          <Button variant="primary" size="till" fullWidth>
            Pay with M-Pesa
          </Button>
        </div>
      </Specimen>
    </GallerySection>
  );
}

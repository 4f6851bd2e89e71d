import { Minus, Plus, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { Button, Dialog, IconButton, NumberField } from '../../ui';
import { toCents } from '../../core/money';
import { clampQuantity, lineFor, MAX_QUANTITY, MIN_QUANTITY } from './cart';
import { fmtMoney } from './fmtMoney';
import {
  chosenLines,
  dialogVariants,
  isOutOfStock,
  quantityLabel,
  variantAddLabel,
} from './productDialog';
import {
  confirmLines,
  openProductDialog,
  removeCartLine,
  useProductDialog,
  type ProductDialogTarget,
} from './tillStore';

function VariantChooser({ target }: { target: Extract<ProductDialogTarget, { kind: 'add' }> }) {
  const { product } = target;
  const [chosen, setChosen] = useState<ReadonlyMap<string, number>>(new Map());
  const lines = chosenLines(product, chosen);
  const change = (id: string, by: number) => {
    setChosen((current) => {
      const next = new Map(current);
      const quantity = (current.get(id) ?? 0) + by;
      if (quantity <= 0) next.delete(id);
      else next.set(id, Math.min(MAX_QUANTITY, quantity));
      return next;
    });
  };
  const selectedCount = lines.length;
  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open) openProductDialog(null);
      }}
      title={product.title}
      size="md"
      footer={
        <Button
          variant="primary"
          size="till"
          fullWidth
          disabled={lines.length === 0}
          onClick={() => {
            confirmLines(lines);
          }}
        >
          {variantAddLabel(product, lines)}
        </Button>
      }
    >
      {selectedCount > 0 && <p className="pos-dialog__caps">SELECTED · {selectedCount}</p>}
      <ul className="pos-variants" aria-label="Variants">
        {dialogVariants(product).map((variant) => {
          const id = variant.id ?? '';
          const quantity = chosen.get(id) ?? 0;
          const out = isOutOfStock(product, variant);
          const price = fmtMoney(toCents(lineFor(product, variant).price));
          return (
            <li key={id} className={`pos-variant${quantity > 0 ? ' pos-variant--chosen' : ''}`}>
              <button
                type="button"
                className="pos-variant__pick"
                disabled={out || id === ''}
                onClick={() => {
                  change(id, 1);
                }}
              >
                <span className="pos-variant__name">{variant.name}</span>
                <span className="pos-variant__price">{out ? 'Out of stock' : price}</span>
              </button>
              {quantity > 0 && (
                <span className="pos-stepper">
                  <IconButton
                    size="till"
                    aria-label={`One less ${variant.name}`}
                    icon={<Minus />}
                    onClick={() => {
                      change(id, -1);
                    }}
                  />
                  <span className="pos-stepper__value" aria-live="polite">
                    {quantity}
                  </span>
                  <IconButton
                    size="till"
                    aria-label={`One more ${variant.name}`}
                    icon={<Plus />}
                    onClick={() => {
                      change(id, 1);
                    }}
                  />
                </span>
              )}
            </li>
          );
        })}
      </ul>
    </Dialog>
  );
}

function QuantityDialog({ target }: { target: ProductDialogTarget }) {
  const editing = target.kind === 'edit' ? target.line : null;
  const [quantity, setQuantity] = useState<number>(editing?.quantity ?? MIN_QUANTITY);
  const line =
    editing !== null
      ? { ...editing, quantity }
      : lineFor(target.product, dialogVariants(target.product)[0] ?? null, quantity);
  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open) openProductDialog(null);
      }}
      title={target.product.title}
      description={line.variant_name === '' ? undefined : line.variant_name}
      size="sm"
      onSubmit={() => {
        confirmLines([line]);
      }}
      footer={
        <>
          {editing !== null && (
            <Button
              variant="danger"
              size="till"
              icon={<Trash2 />}
              onClick={() => {
                removeCartLine(editing.key);
              }}
            >
              Remove
            </Button>
          )}
          <Button variant="primary" size="till" type="submit" fullWidth>
            {quantityLabel(editing !== null ? 'Update' : 'Add', line)}
          </Button>
        </>
      }
    >
      <NumberField
        label="QUANTITY"
        size="till"
        stepper
        min={MIN_QUANTITY}
        max={MAX_QUANTITY}
        value={quantity}
        onChange={(value) => {
          setQuantity(clampQuantity(value ?? MIN_QUANTITY));
        }}
      />
    </Dialog>
  );
}

/** The product dialog (`AddDialog`): a new add, or a cart line to change or remove. */
export function AddDialog() {
  const target = useProductDialog();
  if (target === null) return null;
  // Keyed by what it edits, so a second opening starts from the line as it is now.
  const key = target.kind === 'edit' ? `edit:${target.line.key}` : `add:${target.product._id}`;
  if (target.kind === 'add' && dialogVariants(target.product).length > 1) {
    return <VariantChooser key={key} target={target} />;
  }
  return <QuantityDialog key={key} target={target} />;
}

import { Minus, Plus, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { Button, Chip, cx, Dialog, IconButton, NumberField } from '../../ui';
import type { Product, ProductVariant } from '../../catalogue/productRecord';
import { toCents } from '../../core/money';
import { clampQuantity, lineFor, MAX_QUANTITY, MIN_QUANTITY, type CartLine } from './cart';
import { fmtMoney } from './fmtMoney';
import {
  chosenLines,
  dialogVariants,
  isOutOfStock,
  linesToAdd,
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
import {
  chooseValue,
  chosenCell,
  noChoice,
  unavailableValues,
  variantMatrix,
  type AxisChoice,
  type VariantMatrix,
} from './variantMatrix';
import './AddDialog.css';

/** A variant with its price, tapped to choose one more; a stepper once chosen. */
function VariantRow({
  product,
  variant,
  quantity,
  onChange,
}: {
  product: Product;
  variant: ProductVariant;
  quantity: number;
  onChange: (by: number) => void;
}) {
  const out = isOutOfStock(product, variant);
  const price = fmtMoney(toCents(lineFor(product, variant).price));
  return (
    <li className={cx('pos-variant', quantity > 0 && 'pos-variant--chosen')}>
      <button
        type="button"
        className="pos-variant__pick"
        disabled={out || variant.id === null}
        onClick={() => {
          onChange(1);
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
              onChange(-1);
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
              onChange(1);
            }}
          />
        </span>
      )}
    </li>
  );
}

/** The option grid: one row of value chips per axis. */
function OptionAxes({
  matrix,
  choice,
  onChoose,
}: {
  matrix: VariantMatrix;
  choice: AxisChoice;
  onChoose: (axis: number, value: string) => void;
}) {
  return (
    <div className="pos-axes">
      {matrix.axes.map((axis, index) => {
        const unavailable = unavailableValues(matrix, index);
        return (
          <div key={axis.name} className="pos-axis" role="group" aria-label={axis.name}>
            <p className="pos-dialog__caps">{axis.name.toUpperCase()}</p>
            <div className="pos-axis__values">
              {axis.values.map((value) => (
                <Chip
                  key={value}
                  className={cx(unavailable.has(value) && 'pos-axis__value--unavailable')}
                  selected={choice[index] === value}
                  disabled={unavailable.has(value)}
                  onSelectedChange={() => {
                    onChoose(index, value);
                  }}
                >
                  {value}
                </Chip>
              ))}
            </div>
          </div>
        );
      })}
    </div>
  );
}

/**
 * Where the dialog's lines go: the till's cart, or another screen's order lines. The
 * dialog itself keeps no lines.
 */
export interface ProductDialogDestination {
  /** The lines the seller confirmed; the destination also closes the dialog. */
  onConfirm: (lines: readonly CartLine[]) => void;
  /** "Remove" on an edited line; the destination also closes the dialog. */
  onRemove: (key: string) => void;
  onClose: () => void;
}

function VariantChooser({
  target,
  destination,
}: {
  target: Extract<ProductDialogTarget, { kind: 'add' }>;
  destination: ProductDialogDestination;
}) {
  const { product } = target;
  const variants = dialogVariants(product);
  const matrix = variantMatrix(variants, (variant) => isOutOfStock(product, variant));
  const [choice, setChoice] = useState<AxisChoice>(() => (matrix === null ? [] : noChoice(matrix)));
  const [chosen, setChosen] = useState<ReadonlyMap<string, number>>(new Map());
  const onGrid = matrix === null ? null : (chosenCell(matrix, choice)?.variant ?? null);
  const selected = chosenLines(product, chosen);
  const lines = linesToAdd(product, chosen, onGrid);
  const change = (id: string | null, by: number) => {
    if (id === null) return;
    setChosen((current) => {
      const next = new Map(current);
      const quantity = (current.get(id) ?? 0) + by;
      if (quantity <= 0) next.delete(id);
      else next.set(id, Math.min(MAX_QUANTITY, quantity));
      return next;
    });
  };
  const row = (variant: ProductVariant) => (
    <VariantRow
      key={variant.id ?? variant.name}
      product={product}
      variant={variant}
      quantity={variant.id === null ? 0 : (chosen.get(variant.id) ?? 0)}
      onChange={(by) => {
        change(variant.id, by);
      }}
    />
  );
  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open) destination.onClose();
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
            destination.onConfirm(lines);
          }}
        >
          {variantAddLabel(product, lines)}
        </Button>
      }
    >
      {matrix === null ? (
        <>
          {selected.length > 0 && <p className="pos-dialog__caps">SELECTED · {selected.length}</p>}
          <ul className="pos-variants" aria-label="Variants">
            {variants.map(row)}
          </ul>
        </>
      ) : (
        <>
          <OptionAxes
            matrix={matrix}
            choice={choice}
            onChoose={(axis, value) => {
              const picked = chooseValue(matrix, choice, axis, value);
              if (picked !== null) setChoice(picked.choice);
            }}
          />
          {/* Once chosen, the combination's stepper sits in the selected list below. */}
          {onGrid !== null && !(onGrid.id !== null && chosen.has(onGrid.id)) && (
            <ul className="pos-variants" aria-label="Chosen option">
              {row(onGrid)}
            </ul>
          )}
          {selected.length > 0 && (
            <>
              <p className="pos-dialog__caps pos-axes__selected">SELECTED · {selected.length}</p>
              <ul className="pos-variants" aria-label="Selected variants">
                {variants
                  .filter((variant) => variant.id !== null && chosen.has(variant.id))
                  .map(row)}
              </ul>
            </>
          )}
        </>
      )}
    </Dialog>
  );
}

function QuantityDialog({
  target,
  destination,
}: {
  target: ProductDialogTarget;
  destination: ProductDialogDestination;
}) {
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
        if (!open) destination.onClose();
      }}
      title={target.product.title}
      description={line.variant_name === '' ? undefined : line.variant_name}
      size="sm"
      onSubmit={() => {
        destination.onConfirm([line]);
      }}
      footer={
        <>
          {editing !== null && (
            <Button
              variant="danger"
              size="till"
              icon={<Trash2 />}
              onClick={() => {
                destination.onRemove(editing.key);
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

/**
 * The product dialog for any destination: a new add of a product, or a line to change
 * or remove. Nothing shows while `target` is null.
 */
export function ProductDialog({
  target,
  ...destination
}: { target: ProductDialogTarget | null } & ProductDialogDestination) {
  if (target === null) return null;
  // Keyed by what it edits, so a second opening starts from the line as it is now.
  const key = target.kind === 'edit' ? `edit:${target.line.key}` : `add:${target.product._id}`;
  if (target.kind === 'add' && dialogVariants(target.product).length > 1) {
    return <VariantChooser key={key} target={target} destination={destination} />;
  }
  return <QuantityDialog key={key} target={target} destination={destination} />;
}

const closeTillDialog = () => {
  openProductDialog(null);
};

/** The till's product dialog (`AddDialog`): its lines go to the till's cart. */
export function AddDialog() {
  const target = useProductDialog();
  return (
    <ProductDialog
      target={target}
      onConfirm={confirmLines}
      onRemove={removeCartLine}
      onClose={closeTillDialog}
    />
  );
}

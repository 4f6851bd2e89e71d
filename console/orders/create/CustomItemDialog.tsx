import { useState } from 'react';
import { Button, Dialog, NumberField, Select, Switch, TextField } from '../../ui';
import { now } from '../../core/platform/clock';
import { customItemLine, type OrderLine } from './createOrderForm';

const WEIGHT_UNITS = [
  { value: 'kg', label: 'kg' },
  { value: 'g', label: 'g' },
  { value: 'lb', label: 'lb' },
  { value: 'oz', label: 'oz' },
] as const;

function ItemForm({ onAdd }: { onAdd: (line: OrderLine) => void }) {
  const [name, setName] = useState('');
  const [price, setPrice] = useState('');
  const [quantity, setQuantity] = useState<number | null>(1);
  // Shown for the seller's records; every line is sent as untaxed and physical.
  const [taxable, setTaxable] = useState(false);
  const [physical, setPhysical] = useState(true);
  const [weight, setWeight] = useState('');
  const [unit, setUnit] = useState('kg');
  const add = () => {
    const line = customItemLine(
      { name, priceText: price, quantityText: quantity === null ? '' : String(quantity) },
      now(),
    );
    if (line !== null) onAdd(line);
  };
  return (
    <form
      id="co-custom-item"
      className="co-form"
      onSubmit={(event) => {
        event.preventDefault();
        add();
      }}
    >
      <TextField
        label="Item name"
        placeholder="e.g. Custom engraving"
        value={name}
        onChange={(event) => {
          setName(event.target.value);
        }}
        autoFocus
      />
      <TextField
        label="Price"
        placeholder="0.00"
        inputMode="decimal"
        start="KES"
        value={price}
        onChange={(event) => {
          setPrice(event.target.value);
        }}
      />
      <NumberField label="Quantity" stepper min={1} value={quantity} onChange={setQuantity} />
      <fieldset className="co-fieldset">
        <legend className="co-caps">Tax &amp; shipping</legend>
        <Switch label="Item is taxable" checked={taxable} onCheckedChange={setTaxable} />
        <Switch
          label="Item is a physical product"
          checked={physical}
          onCheckedChange={setPhysical}
        />
        <div className="co-row">
          <TextField
            label="Item weight"
            hint="(optional)"
            inputMode="decimal"
            value={weight}
            onChange={(event) => {
              setWeight(event.target.value);
            }}
          />
          <Select label="Weight unit" options={WEIGHT_UNITS} value={unit} onChange={setUnit} />
        </div>
      </fieldset>
      <Button
        variant="primary"
        type="submit"
        disabled={name === '' || price === ''}
        className="co-form__submit"
      >
        Add item
      </Button>
    </form>
  );
}

/** "Item details": a line that is not in the catalogue. */
export function CustomItemDialog({
  open,
  onAdd,
  onClose,
}: {
  open: boolean;
  onAdd: (line: OrderLine) => void;
  onClose: () => void;
}) {
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (!next) onClose();
      }}
      title="Item details"
      size="sm"
    >
      {open && <ItemForm onAdd={onAdd} />}
    </Dialog>
  );
}

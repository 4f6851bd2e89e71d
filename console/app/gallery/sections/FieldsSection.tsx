import { AtSign } from 'lucide-react';
import { useState } from 'react';
import {
  Button,
  Card,
  MoneyField,
  NumberField,
  PhoneField,
  SearchField,
  Select,
  TextField,
  toast,
} from '../../../ui';
import { GallerySection, Specimen, ValueReadout } from '../GallerySection';

const PAYMENT_OPTIONS = [
  { value: 'mpesa', label: 'M-Pesa' },
  { value: 'cash', label: 'Cash' },
  { value: 'card', label: 'Card' },
  { value: 'credit', label: 'On account', disabled: true },
];

export function FieldsSection() {
  const [name, setName] = useState('Achieng Otieno');
  const [email, setEmail] = useState('achieng@');
  const [quantity, setQuantity] = useState<number | null>(2);
  const [discount, setDiscount] = useState<number | null>(null);
  const [priceCents, setPriceCents] = useState<number | null>(125000);
  const [float, setFloat] = useState<number | null>(0.3);
  const [tillAmount, setTillAmount] = useState<number | null>(null);
  const [phone, setPhone] = useState({ text: '', e164: null as string | null });
  const [query, setQuery] = useState('sugar');
  const [payment, setPayment] = useState<string | undefined>('mpesa');
  const [branch, setBranch] = useState<string | undefined>(undefined);

  const [productName, setProductName] = useState('');
  const [productPrice, setProductPrice] = useState<number | null>(null);
  const [submitted, setSubmitted] = useState(false);
  const productNameError =
    submitted && productName.trim() === '' ? 'Enter a product name.' : undefined;
  const productPriceError = submitted && productPrice === null ? 'Enter a price.' : undefined;

  return (
    <GallerySection
      id="fields"
      title="Fields"
      description="Every field has a label, an optional hint and an inline message that screen readers announce with it. Money and phone numbers are read the way Kenyan shops write them."
    >
      <Specimen label="Text" layout="grid">
        <TextField
          label="Customer name"
          value={name}
          onChange={(event) => {
            setName(event.target.value);
          }}
          hint="As it should appear on receipts."
        />
        <TextField
          label="E-mail"
          type="email"
          value={email}
          start={<AtSign aria-hidden="true" />}
          onChange={(event) => {
            setEmail(event.target.value);
          }}
          error="Enter an e-mail address such as name@shop.co.ke."
          required
        />
        <div>
          <PhoneField
            label="M-Pesa number"
            value={phone.text}
            onChange={(text, e164) => {
              setPhone({ text, e164 });
            }}
            hint="07…, 01… or +254…"
          />
          <ValueReadout label="Holds" value={JSON.stringify(phone.e164)} testId="phone-value" />
        </div>
        <TextField label="Store ID" value="KOV-00142" disabled readOnly hint="Set by Kovrin." />
      </Specimen>
      <Specimen label="Numbers and money" layout="grid">
        <div>
          <NumberField
            label="Quantity"
            value={quantity}
            onChange={setQuantity}
            min={1}
            max={99}
            stepper
            unit="pcs"
          />
          <ValueReadout label="Holds" value={JSON.stringify(quantity)} testId="quantity-value" />
        </div>
        <NumberField
          label="Discount"
          value={discount}
          onChange={setDiscount}
          min={0}
          max={100}
          decimals={1}
          unit="%"
          hint="Up to 100%, one decimal."
        />
        <div>
          <MoneyField
            label="Price"
            unit="cents"
            value={priceCents}
            onChange={setPriceCents}
            hint="Kept in cents."
            required
          />
          <ValueReadout label="Holds" value={JSON.stringify(priceCents)} testId="price-value" />
        </div>
        <div>
          <MoneyField
            label="Opening float"
            unit="decimal"
            prefix="Ksh"
            value={float}
            onChange={setFloat}
            hint="Kept in shillings with decimals."
          />
          <ValueReadout label="Holds" value={JSON.stringify(float)} testId="float-value" />
        </div>
      </Specimen>
      <Specimen label="Search" layout="grid">
        <SearchField
          label="Search products"
          placeholder="Search products, SKUs, barcodes"
          value={query}
          onChange={setQuery}
        />
        <SearchField label="Search orders" value="" onChange={() => undefined} disabled />
      </Specimen>
      <Specimen label="Select" layout="grid">
        <Select
          label="Payment method"
          options={PAYMENT_OPTIONS}
          value={payment}
          onChange={setPayment}
        />
        <Select
          label="Branch"
          options={[
            { value: 'kariakor', label: 'Kariakor' },
            { value: 'westlands', label: 'Westlands' },
            { value: 'nakuru', label: 'Nakuru town' },
          ]}
          value={branch}
          onChange={setBranch}
          placeholder="Choose a branch"
          error={branch === undefined ? 'Choose the branch this till belongs to.' : undefined}
          required
        />
        <Select
          label="Currency"
          options={[{ value: 'kes', label: 'KES' }]}
          value="kes"
          onChange={() => undefined}
          disabled
        />
      </Specimen>
      <Specimen label="Till size" layout="stack">
        <div className="gallery-panel gallery-panel--narrow">
          <MoneyField
            label="Amount received"
            unit="cents"
            size="till"
            value={tillAmount}
            onChange={setTillAmount}
            placeholder="0.00"
          />
        </div>
      </Specimen>
      <Specimen label="A form: Enter submits" layout="stack">
        <Card
          title="New product"
          subtitle="Press Enter in any field to save."
          className="gallery-panel--narrow"
        >
          <form
            className="gallery-form"
            noValidate
            onSubmit={(event) => {
              event.preventDefault();
              setSubmitted(true);
              if (productName.trim() === '' || productPrice === null) return;
              toast({ title: `${productName.trim()} saved`, tone: 'success' });
              setProductName('');
              setProductPrice(null);
              setSubmitted(false);
            }}
          >
            <TextField
              label="Product name"
              value={productName}
              onChange={(event) => {
                setProductName(event.target.value);
              }}
              error={productNameError}
              required
            />
            <MoneyField
              label="Selling price"
              unit="cents"
              value={productPrice}
              onChange={setProductPrice}
              error={productPriceError}
              required
            />
            <div className="gallery-form__actions">
              <Button type="submit" variant="primary">
                Save product
              </Button>
            </div>
          </form>
        </Card>
      </Specimen>
    </GallerySection>
  );
}

import { Store, Truck, UtensilsCrossed, Warehouse } from 'lucide-react';
import { useState } from 'react';
import { Checkbox, Chip, RadioCards, Switch } from '../../../ui';
import { GallerySection, Specimen } from '../GallerySection';

const CATEGORIES = [
  { id: 'all', label: 'All', count: 14 },
  { id: 'fulfilment', label: 'Fulfilment', count: 3 },
  { id: 'inventory', label: 'Inventory', count: 3 },
  { id: 'finance', label: 'Finances', count: 2 },
];

export function ChoicesSection() {
  const [autoPrint, setAutoPrint] = useState(true);
  const [offline, setOffline] = useState(false);
  const [terms, setTerms] = useState(false);
  const [sms, setSms] = useState(true);
  const [business, setBusiness] = useState<string | undefined>('retail');
  const [delivery, setDelivery] = useState<string | undefined>(undefined);
  const [category, setCategory] = useState('all');
  const [filters, setFilters] = useState(['Paid', 'Kariakor', 'This week']);

  return (
    <GallerySection
      id="choices"
      title="Choices"
      description="Switches take effect at once; checkboxes are part of a form; radio cards present a few options with room to explain them."
    >
      <Specimen label="Switch" layout="stack">
        <div className="gallery-panel gallery-panel--narrow gallery-panel--stack">
          <Switch
            label="Print receipts automatically"
            description="After every paid sale."
            checked={autoPrint}
            onCheckedChange={setAutoPrint}
          />
          <Switch label="Work offline" checked={offline} onCheckedChange={setOffline} />
          <Switch
            label="Cash drawer"
            description="No drawer is connected."
            checked={false}
            onCheckedChange={() => undefined}
            disabled
          />
        </div>
      </Specimen>
      <Specimen label="Checkbox" layout="grid">
        <Checkbox
          label="I accept the terms of service"
          checked={terms}
          onCheckedChange={setTerms}
        />
        <Checkbox
          label="Send SMS receipts"
          description="Customers get their receipt by text message."
          checked={sms}
          onCheckedChange={setSms}
        />
        <Checkbox
          label="Select all orders"
          checked="indeterminate"
          onCheckedChange={() => undefined}
        />
        <Checkbox label="Unavailable" checked disabled onCheckedChange={() => undefined} />
      </Specimen>
      <Specimen label="Radio cards" layout="stack">
        <RadioCards
          label="What kind of business is this?"
          value={business}
          onChange={setBusiness}
          options={[
            {
              value: 'retail',
              title: 'Retail shop',
              description: 'Sell to walk-in customers at a counter.',
              icon: <Store />,
            },
            {
              value: 'wholesale',
              title: 'Wholesale',
              description: 'Sell in bulk to other businesses, with price lists.',
              icon: <Warehouse />,
            },
            {
              value: 'food',
              title: 'Restaurant or café',
              description: 'Take orders at tables and at the counter.',
              icon: <UtensilsCrossed />,
            },
            {
              value: 'online',
              title: 'Online only',
              description: 'Not available in your region yet.',
              icon: <Truck />,
              disabled: true,
            },
          ]}
        />
        <RadioCards
          label="Delivery"
          columns={3}
          value={delivery}
          onChange={setDelivery}
          error={delivery === undefined ? 'Choose how orders reach customers.' : undefined}
          options={[
            { value: 'pickup', title: 'Pick-up only' },
            { value: 'rider', title: 'Own riders', description: 'Within town.' },
            { value: 'courier', title: 'Courier', description: 'Countrywide.' },
          ]}
        />
      </Specimen>
      <Specimen label="Chips: toggles with counts">
        {CATEGORIES.map((item) => (
          <Chip
            key={item.id}
            selected={category === item.id}
            count={item.count}
            onSelectedChange={() => {
              setCategory(item.id);
            }}
          >
            {item.label}
          </Chip>
        ))}
      </Specimen>
      <Specimen label="Chips: removable filters">
        {filters.map((filter) => (
          <Chip
            key={filter}
            onRemove={() => {
              setFilters((current) => current.filter((item) => item !== filter));
            }}
          >
            {filter}
          </Chip>
        ))}
        {filters.length === 0 && <span className="gallery-cell-muted">All filters removed.</span>}
      </Specimen>
    </GallerySection>
  );
}

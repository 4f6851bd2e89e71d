import { ImageOff } from 'lucide-react';
import { useState } from 'react';
import { Button, Dialog } from '../../ui';
import type { Product } from '../../catalogue/productRecord';
import { formatPrice } from '../../core/money';
import { optionsLabel, searchProducts } from './productSearch';
import { SearchPicker } from './SearchPicker';
import { useDebouncedSearch } from './useDebouncedSearch';

function ProductRow({ product, onPick }: { product: Product; onPick: (product: Product) => void }) {
  const options = optionsLabel(product);
  return (
    <li>
      <button
        type="button"
        className="co-pick"
        onClick={() => {
          onPick(product);
        }}
      >
        {product.pictureUrl === null ? (
          <span className="co-thumb co-thumb--empty" aria-hidden="true">
            <ImageOff />
          </span>
        ) : (
          <img className="co-thumb" src={product.pictureUrl} alt="" />
        )}
        <span className="co-pick__text">
          <span className="co-pick__title">{product.title}</span>
          {options !== null && <span className="co-muted">{options}</span>}
        </span>
        <span className="co-pick__price">{formatPrice(product.price ?? 0)}</span>
      </button>
    </li>
  );
}

function PickerBody({
  initialSearch,
  onPick,
}: {
  initialSearch: string;
  onPick: (product: Product) => void;
}) {
  const [search, setSearch] = useState(initialSearch);
  const { results, loading } = useDebouncedSearch(search, searchProducts);
  return (
    <div className="co-picker">
      <SearchPicker
        noun="Products"
        search={search}
        onSearch={setSearch}
        loading={loading}
        count={results.length}
        emptyTitle={search.trim().length >= 2 ? 'No products found' : 'No products available'}
      >
        {results.map((product) => (
          <ProductRow key={product._id} product={product} onPick={onPick} />
        ))}
      </SearchPicker>
    </div>
  );
}

/** "Add products": the seller's products from the backend, searched as the seller types. */
export function ProductPickerDialog({
  open,
  initialSearch,
  onPick,
  onClose,
}: {
  open: boolean;
  initialSearch: string;
  onPick: (product: Product) => void;
  onClose: () => void;
}) {
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (!next) onClose();
      }}
      title="Add products"
      size="md"
      footer={
        <Button variant="primary" onClick={onClose}>
          Done
        </Button>
      }
    >
      {open && <PickerBody key={initialSearch} initialSearch={initialSearch} onPick={onPick} />}
    </Dialog>
  );
}

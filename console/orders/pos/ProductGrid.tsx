import { useVirtualizer } from '@tanstack/react-virtual';
import { Package, PackageOpen } from 'lucide-react';
import { memo, useCallback, useLayoutEffect, useRef, useState } from 'react';
import { EmptyState } from '../../ui';
import type { Product } from '../../catalogue/productRecord';
import { toCents } from '../../core/money';
import { fmtMoney } from './fmtMoney';
import { useKioskActive } from '../../core/frame/kioskState';
import { gridColumns, optionsLabel, stockBadge } from './tillView';

/** Card height including its gap, fixed so the grid can be virtualised by rows. */
const ROW_HEIGHT_PX = 232;

export function ProductPicture({ url, className }: { url: string | null; className: string }) {
  const [failed, setFailed] = useState(false);
  if (url === null || failed) {
    return (
      <span className={`${className} pos-picture--empty`} aria-hidden="true">
        <Package />
      </span>
    );
  }
  return (
    <img
      className={className}
      src={url}
      alt=""
      loading="lazy"
      onError={() => {
        setFailed(true);
      }}
    />
  );
}

/**
 * One card. Memoised: the Sell tab renders again on every key in its search field and
 * every scan into the cart, and the cards in view need not follow unless their product
 * changed.
 */
const ProductCard = memo(function ProductCard({
  product,
  onOpen,
}: {
  product: Product;
  onOpen: (product: Product) => void;
}) {
  const badge = stockBadge(product);
  const options = optionsLabel(product);
  return (
    <button
      type="button"
      className="pos-card"
      onClick={() => {
        onOpen(product);
      }}
    >
      <span className="pos-card__media">
        {/* A card shows other products in turn: a picture that failed is forgotten with its URL. */}
        <ProductPicture
          key={product.pictureUrl ?? ''}
          url={product.pictureUrl}
          className="pos-card__image"
        />
        {badge !== null && (
          <span className={`pos-card__stock${badge === 'Out' ? ' pos-card__stock--out' : ''}`}>
            {badge}
          </span>
        )}
      </span>
      <span className="pos-card__title">{product.title}</span>
      <span className="pos-card__meta">
        <span className="pos-card__price">{fmtMoney(toCents(product.price ?? 0))}</span>
        {options !== null && <span className="pos-card__options">{options}</span>}
      </span>
    </button>
  );
});

/** The Sell tab's product cards, rendered only for the rows in view. */
export function ProductGrid({
  products,
  searching,
  onOpen,
}: {
  products: readonly Product[];
  searching: boolean;
  onOpen: (product: Product) => void;
}) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  // The cards get one callback for the grid's whole life, which calls the newest `onOpen`:
  // the screen hands a fresh one on each render, and that alone must not redraw the cards.
  const latestOnOpen = useRef(onOpen);
  useLayoutEffect(() => {
    latestOnOpen.current = onOpen;
  });
  const openCard = useCallback((product: Product) => {
    latestOnOpen.current(product);
  }, []);

  // Measured before the first paint, so the grid opens with its columns for this width
  // instead of two columns redrawn a frame later when the observer first reports.
  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (element === null) return;
    const style = getComputedStyle(element);
    setWidth(element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight));
    const observer = new ResizeObserver((entries) => {
      setWidth(entries[0]?.contentRect.width ?? 0);
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
    };
  }, []);

  const columns = gridColumns(width, products.length, useKioskActive());
  const rowCount = Math.ceil(products.length / columns);
  // The virtualizer hands back fresh measurements each render; nothing here memoises them.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: rowCount,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT_PX,
    overscan: 3,
  });

  return (
    <div ref={scrollRef} className="pos-grid" role="list" aria-label="Products">
      {products.length === 0 ? (
        <EmptyState
          icon={<PackageOpen />}
          title={
            searching
              ? 'No products match your search'
              : 'No products yet - add products to your store to start selling'
          }
        />
      ) : (
        <div className="pos-grid__body" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((row) => (
            <div
              key={row.key}
              className="pos-grid__row"
              // Runtime geometry: the row's offset and the column count for this width.
              style={{
                transform: `translateY(${row.start}px)`,
                gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
              }}
            >
              {products
                .slice(row.index * columns, row.index * columns + columns)
                .map((product, column) => (
                  // Cells are kept by their place, not their product: a key in the search
                  // puts other products in the same places, and their cards are updated in
                  // place instead of made anew.
                  <div key={column} role="listitem" className="pos-grid__cell">
                    <ProductCard product={product} onOpen={openCard} />
                  </div>
                ))}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

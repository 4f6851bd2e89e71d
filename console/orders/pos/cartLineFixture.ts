/** A plain cart line for tests: `key` names the product, no variant, no picture. */
import type { CartLine } from './cart';

export function cartLine(key: string, price: number, quantity: number): CartLine {
  return {
    key,
    product_id: key,
    title: key,
    variant_id: null,
    variant_name: '',
    image: null,
    price,
    quantity,
  };
}

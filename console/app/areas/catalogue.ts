/** The catalogue's screens, loaded on demand as one chunk. */
export { ProductListScreen } from '../../catalogue/ProductListScreen';

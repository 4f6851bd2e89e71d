// Kept out of ui/index.ts: the field's editor and the sanitiser's DOMPurify would
// otherwise weigh on every screen's first load. Import from here where rich text is edited
// or shown.
export { RichTextField, type RichTextFieldProps } from './RichTextField';
export { sanitizeRichText } from './sanitizeRichText';
export { readLinkAddress, type LinkAddressResult } from './linkAddress';

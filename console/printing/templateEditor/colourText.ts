/** Colours as the editor's colour fields take them: hex, as the colour picker gives them. */

const HEX_COLOUR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i;

export const COLOUR_HINT = 'Enter a colour such as #1a1c1d.';

/** True for "#abc" and "#aabbcc" (any case). */
export function isHexColour(text: string): boolean {
  return HEX_COLOUR.test(text.trim());
}

/**
 * The colour as the picker shows it ("#aabbcc"): short forms spelled out, anything the
 * picker cannot show as black.
 */
export function pickerColour(value: string): string {
  const text = value.trim().toLowerCase();
  if (!isHexColour(text)) return '#000000';
  if (text.length === 7) return text;
  const [, r = '0', g = '0', b = '0'] = text;
  return `#${r}${r}${g}${g}${b}${b}`;
}

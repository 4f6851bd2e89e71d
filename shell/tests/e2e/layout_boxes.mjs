// The layout of a screen as boxes, measured the same way in any engine, and the
// comparison of two such measurements. Pixels differ between engines (fonts are
// rasterised and hinted differently); where the boxes go must not.
//
// A part is `{ name, selector, relativeTo?, text?, keys? }`: every shown element the
// selector matches, in document order; with `relativeTo`, its box is taken from the
// nearest ancestor matching that selector, so a difference above it (another card's
// content) does not shift it; `text` marks a width that follows its text, compared with
// a relative allowance; `keys` limits what is compared (e.g. only x and w of a card whose
// content differs by design).

/** Runs in the page: boxes of every part, in CSS pixels of the viewport. */
function measureInPage(parts) {
  const shown = (el) => {
    const box = el.getBoundingClientRect();
    return box.width > 0 && box.height > 0 && getComputedStyle(el).visibility !== 'hidden';
  };
  const lineHeight = (style) => {
    const line = parseFloat(style.lineHeight);
    return Number.isFinite(line) ? line : parseFloat(style.fontSize) * 1.2;
  };
  const round = (value) => Math.round(value * 10) / 10;
  const result = {};
  for (const part of parts) {
    result[part.name] = [...document.querySelectorAll(part.selector)].filter(shown).map((el) => {
      const box = el.getBoundingClientRect();
      const anchor = part.relativeTo ? el.parentElement?.closest(part.relativeTo) : null;
      const origin = anchor ? anchor.getBoundingClientRect() : { left: 0, top: 0 };
      const style = getComputedStyle(el);
      return {
        x: round(box.left - origin.left),
        y: round(box.top - origin.top),
        w: round(box.width),
        h: round(box.height),
        // The content box's width, and how many lines of the element's own text it is tall.
        inner: round(
          el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
        ),
        lines: round(box.height / lineHeight(style)),
        text: (el.innerText ?? el.textContent ?? '').replace(/\s+/g, ' ').trim().slice(0, 40),
      };
    });
  }
  return result;
}

/** The page-side expression that measures `parts`; its value is `{ [name]: boxes[] }`. */
export function measureExpression(parts) {
  return `(${measureInPage.toString()})(${JSON.stringify(parts)})`;
}

/** How far two engines' boxes may be apart: `px` always, plus `relative` of a text width. */
export const DEFAULT_TOLERANCE = { px: 4, relative: 0.06 };

/**
 * The differences between two measurements of `parts` (`a` and `b`, named `names`), as
 * readable lines naming the part, the element's text and both boxes; empty when they
 * agree.
 */
export function layoutDifferences(
  parts,
  a,
  b,
  { names = ['a', 'b'], tolerance = DEFAULT_TOLERANCE } = {},
) {
  const differences = [];
  const box = ({ x, y, w, h }) => `x ${x} y ${y} w ${w} h ${h}`;
  for (const part of parts) {
    const first = a[part.name] ?? [];
    const second = b[part.name] ?? [];
    if (first.length !== second.length) {
      differences.push(
        `${part.name}: ${first.length} in ${names[0]}, ${second.length} in ${names[1]} (${part.selector})`,
      );
      continue;
    }
    const keys = part.keys ?? ['x', 'y', 'w', 'h'];
    first.forEach((one, index) => {
      const other = second[index];
      const off = keys.filter((key) => {
        const textual = part.text === true && key === 'w';
        const allowed =
          tolerance.px + (textual ? tolerance.relative * Math.max(one.w, other.w) : 0);
        return Math.abs(one[key] - other[key]) > allowed;
      });
      if (off.length > 0) {
        differences.push(
          `${part.name} #${index + 1} "${one.text}" differs in ${off.join(', ')}: ` +
            `${names[0]} ${box(one)}, ${names[1]} ${box(other)}`,
        );
      }
    });
  }
  return differences;
}

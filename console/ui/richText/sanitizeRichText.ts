import DOMPurify, { type Config, type DOMPurify as Purifier } from 'dompurify';
import { ALLOWED_LINK_ADDRESS } from './linkAddress';

/*
 * Rich text (product and collection descriptions, pages, policies) is shown to buyers on
 * the storefront and back in the console, so whatever comes in or goes out is cut down
 * to exactly what the rich-text field itself writes. Everything else either becomes the
 * nearest allowed form (a <b> is bold, a <div> is a paragraph) or is dropped with its
 * text kept, except the contents of script, style and the like, which are never text.
 */

/** The elements the field writes. */
const PRODUCED_TAGS = ['p', 'br', 'strong', 'em', 'h2', 'h3', 'ul', 'ol', 'li', 'a'];

/** Inline elements other editors write for the same thing. */
const INLINE_ALIASES: Record<string, string> = {
  B: 'strong',
  I: 'em',
  H1: 'h2',
  H4: 'h3',
  H5: 'h3',
  H6: 'h3',
};

/** Blocks that hold text but have no place here: each becomes a paragraph, or only its
 * contents when it holds blocks itself (so two <div> lines stay two lines). */
const BLOCK_ALIASES = [
  'div',
  'section',
  'article',
  'header',
  'footer',
  'aside',
  'main',
  'blockquote',
  'pre',
  'address',
  'figure',
  'figcaption',
  'td',
  'th',
  'caption',
  'dt',
  'dd',
];

const ATTRIBUTES_BY_TAG: Record<string, readonly string[]> = {
  A: ['href', 'target', 'rel'],
  OL: ['start', 'type'],
};

const BLOCK_TAGS = new Set(['P', 'H2', 'H3', 'UL', 'OL', 'LI']);
const TEXT_BLOCK_TAGS = new Set(['P', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6']);
const OL_TYPES = new Set(['1', 'a', 'A', 'i', 'I']);

const CONFIG: Config = {
  ALLOWED_TAGS: [
    ...PRODUCED_TAGS,
    ...Object.keys(INLINE_ALIASES).map((tag) => tag.toLowerCase()),
    ...BLOCK_ALIASES,
  ],
  ALLOWED_ATTR: ['href', 'target', 'rel', 'start', 'type'],
  ALLOW_DATA_ATTR: false,
  ALLOW_ARIA_ATTR: false,
  ALLOWED_URI_REGEXP: ALLOWED_LINK_ADDRESS,
  // DOMPurify holds every attribute but these to the address pattern; their values are
  // checked below instead.
  ADD_URI_SAFE_ATTR: ['target', 'rel', 'start', 'type'],
  KEEP_CONTENT: true,
};

let purifier: Purifier | null = null;
let pastePurifier: Purifier | null = null;

/** DOMPurify without a DOM hands its input back untouched: refuse to run instead. */
function browserPurifier(): Purifier {
  if (typeof window === 'undefined') {
    throw new Error('Rich text can only be sanitised where there is a DOM (a browser).');
  }
  const instance = DOMPurify(window);
  if (!instance.isSupported) throw new Error('This browser cannot sanitise rich text.');
  return instance;
}

/** A DOMPurify of our own, so its hook never touches another caller's sanitising. */
function richTextPurifier(): Purifier {
  if (purifier !== null) return purifier;
  purifier = browserPurifier();
  purifier.addHook('uponSanitizeAttribute', (node, data) => {
    // The config allows an attribute on every element; only its own element keeps it.
    if (!(ATTRIBUTES_BY_TAG[node.nodeName] ?? []).includes(data.attrName)) data.keepAttr = false;
  });
  return purifier;
}

function rename(element: Element, tag: string): Element {
  const replacement = element.ownerDocument.createElement(tag);
  for (const attribute of Array.from(element.attributes)) {
    replacement.setAttribute(attribute.name, attribute.value);
  }
  replacement.append(...Array.from(element.childNodes));
  element.replaceWith(replacement);
  return replacement;
}

function unwrap(element: Element): void {
  element.replaceWith(...Array.from(element.childNodes));
}

function holdsBlock(element: Element): boolean {
  return Array.from(element.children).some((child) => BLOCK_TAGS.has(child.nodeName));
}

/** A paragraph cannot hold another, nor can a heading. */
function insideTextBlock(element: Element): boolean {
  return TEXT_BLOCK_TAGS.has(element.parentElement?.nodeName ?? '');
}

/** One attribute order (href, target, rel), so the same link always reads the same and a
 * loaded value compares equal to what the field hands back for it. */
function tidyLink(link: Element): void {
  const href = link.getAttribute('href')?.trim() ?? '';
  if (href === '') {
    unwrap(link);
    return;
  }
  const newWindow = link.hasAttribute('target');
  for (const name of link.getAttributeNames()) link.removeAttribute(name);
  link.setAttribute('href', href);
  if (newWindow) {
    // Only a new window is meaningful on a storefront; it must not hand the new page a
    // handle on ours (window.opener) nor our address.
    link.setAttribute('target', '_blank');
    link.setAttribute('rel', 'noopener noreferrer');
  }
}

function tidyOrderedList(list: Element): void {
  const start = list.getAttribute('start');
  if (start !== null && !/^[1-9]\d{0,5}$/.test(start)) list.removeAttribute('start');
  const type = list.getAttribute('type');
  if (type !== null && !OL_TYPES.has(type)) list.removeAttribute('type');
}

/** Brings aliases to the field's own elements, deepest first so a parent sees its
 * children's final form. */
function normalise(root: DocumentFragment): void {
  const elements = Array.from(root.querySelectorAll('*')).reverse();
  for (const element of elements) {
    const alias = INLINE_ALIASES[element.nodeName];
    if (alias !== undefined) {
      rename(element, alias);
    } else if (BLOCK_ALIASES.includes(element.nodeName.toLowerCase())) {
      if (holdsBlock(element) || insideTextBlock(element)) unwrap(element);
      else rename(element, 'p');
    } else if (element.nodeName === 'A') {
      tidyLink(element);
    } else if (element.nodeName === 'OL') {
      tidyOrderedList(element);
    }
  }
}

/**
 * Cuts `html` down to the markup the rich-text field writes: paragraphs, line breaks,
 * bold, italic, two heading levels, bulleted and numbered lists, and links to http(s),
 * mailto: and tel: addresses. Use it on every value before it is shown and before it is
 * saved.
 */
export function sanitizeRichText(html: string): string {
  if (html.trim() === '') return '';
  const fragment = richTextPurifier().sanitize(html, { ...CONFIG, RETURN_DOM_FRAGMENT: true });
  if (fragment === null) return '';
  normalise(fragment);
  const holder = document.createElement('div');
  holder.append(fragment);
  return holder.innerHTML;
}

/**
 * Makes pasted markup (a web page, a word processor, a spreadsheet) safe to parse, but
 * keeps inline styles: the editor reads bold and italic from them (some office suites
 * write no <b> at all) and then keeps only its own elements.
 */
export function cleanPastedHtml(html: string): string {
  pastePurifier ??= browserPurifier();
  return pastePurifier.sanitize(html, {
    USE_PROFILES: { html: true },
    ALLOWED_URI_REGEXP: ALLOWED_LINK_ADDRESS,
    // DOMPurify drops target unless asked, and holds it to the address pattern; the editor
    // keeps a link's new window.
    ADD_ATTR: ['target'],
    ADD_URI_SAFE_ATTR: ['target'],
    FORBID_TAGS: ['style', 'img', 'svg', 'math', 'form', 'input', 'button', 'select', 'textarea'],
  });
}

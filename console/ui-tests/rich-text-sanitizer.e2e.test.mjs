// The rich-text sanitiser in Chromium, whose HTML parser is the one it defends against:
// each case is typed into the gallery's "HTML to clean" box and the kept markup read back.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchChromium, openGallery } from './browser.mjs';

/** Markup that must come out harmless, and exactly what is left of it. */
const HARMFUL = [
  ['a script', '<p>Tea</p><script>window.hit = 1</script>', '<p>Tea</p>'],
  ['a script hidden in a paragraph', '<p>Tea<script>window.hit = 1</script></p>', '<p>Tea</p>'],
  ['an image with onerror', '<p>Tea<img src="x" onerror="window.hit = 1"></p>', '<p>Tea</p>'],
  ['an event handler on an allowed element', '<p onclick="window.hit = 1">Tea</p>', '<p>Tea</p>'],
  [
    'an event handler on a link',
    '<a href="https://shop.co.ke" onmouseover="window.hit = 1">Tea</a>',
    '<a href="https://shop.co.ke">Tea</a>',
  ],
  ['a javascript: link', '<a href="javascript:alert(1)">Tea</a>', 'Tea'],
  ['a JaVaScRiPt: link', '<a href="JaVaScRiPt:alert(1)">Tea</a>', 'Tea'],
  ['an entity-encoded javascript: link', '<a href="&#106;avascript:alert(1)">Tea</a>', 'Tea'],
  ['a hex-entity javascript: link', '<a href="&#x6A;&#x61;vascript:alert(1)">Tea</a>', 'Tea'],
  ['a tab inside javascript:', '<a href="java&#x09;script:alert(1)">Tea</a>', 'Tea'],
  ['a javascript: link after a space', '<a href=" javascript:alert(1)">Tea</a>', 'Tea'],
  ['a javascript: link after a newline', '<a href="&#10;javascript:alert(1)">Tea</a>', 'Tea'],
  ['a data: link', '<a href="data:text/html;base64,PHNjcmlwdD4=">Tea</a>', 'Tea'],
  ['a vbscript: link', '<a href="vbscript:msgbox(1)">Tea</a>', 'Tea'],
  ['an svg with onload', '<svg onload="window.hit = 1"><circle r="4"></circle></svg>', ''],
  [
    'a javascript: link inside svg',
    '<svg><a href="javascript:alert(1)"><text>Tea</text></a></svg>',
    '',
  ],
  ['an iframe', '<iframe src="https://shop.co.ke"></iframe><p>Tea</p>', '<p>Tea</p>'],
  ['a style sheet', '<style>p { color: red }</style><p>Tea</p>', '<p>Tea</p>'],
  [
    'a form control',
    '<p>Tea <input value="x" autofocus onfocus="window.hit = 1"></p>',
    '<p>Tea </p>',
  ],
  [
    'markup that changes meaning when parsed twice',
    '<p><noscript><img src="x" onerror="window.hit = 1"></noscript>Tea</p>',
    '<p>Tea</p>',
  ],
  [
    'a closing tag inside an attribute',
    '<p title="</p><img src=x onerror=window.hit=1>">Tea</p>',
    '<p>Tea</p>',
  ],
  [
    'a target other than a new window',
    '<a href="https://shop.co.ke" target="_top">Tea</a>',
    '<a href="https://shop.co.ke" target="_blank" rel="noopener noreferrer">Tea</a>',
  ],
  [
    'a new window that would keep its opener',
    '<a href="https://shop.co.ke" target="_blank" rel="opener">Tea</a>',
    '<a href="https://shop.co.ke" target="_blank" rel="noopener noreferrer">Tea</a>',
  ],
  [
    'a rel without a new window',
    '<a href="https://shop.co.ke" rel="opener">Tea</a>',
    '<a href="https://shop.co.ke">Tea</a>',
  ],
  ['a relative link', '<a href="/pages/about">Tea</a>', 'Tea'],
];

/** Markup the field writes: it must come back exactly as it went in. */
const KEPT = [
  [
    'paragraphs, bold, italic and a line break',
    '<p><strong>Tea</strong> and <em>sugar</em><br>daily</p>',
  ],
  ['both heading levels', '<h2>Returns</h2><h3>Window</h3><p>Seven days.</p>'],
  ['a bulleted list', '<ul><li><p>Tea</p></li><li><p>Sugar</p></li></ul>'],
  ['a numbered list with a start and a type', '<ol start="3" type="i"><li><p>Tea</p></li></ol>'],
  [
    'links of every allowed kind',
    '<p><a href="https://shop.co.ke/tea?size=1&amp;pack=2">web</a> <a href="http://shop.co.ke">plain</a> ' +
      '<a href="mailto:care@shop.co.ke">mail</a> <a href="tel:+254712345678">call</a></p>',
  ],
  [
    'a link to a new window',
    '<p><a href="https://kebs.org" target="_blank" rel="noopener noreferrer">KEBS</a></p>',
  ],
  ['a nested list', '<ul><li><p>Tea</p><ol><li><p>Black</p></li></ol></li></ul>'],
];

/** Markup from other editors, brought to the field's own. */
const NORMALISED = [
  ['b and i', '<p><b>Tea</b> <i>sugar</i></p>', '<p><strong>Tea</strong> <em>sugar</em></p>'],
  [
    'other heading levels',
    '<h1>Tea</h1><h4>Sugar</h4><h6>Salt</h6>',
    '<h2>Tea</h2><h3>Sugar</h3><h3>Salt</h3>',
  ],
  ['lines in divs', '<div>Tea</div><div>Sugar</div>', '<p>Tea</p><p>Sugar</p>'],
  ['a div around paragraphs', '<div><p>Tea</p><p>Sugar</p></div>', '<p>Tea</p><p>Sugar</p>'],
  ['table cells', '<table><tr><td>Tea</td><td>Sugar</td></tr></table>', '<p>Tea</p><p>Sugar</p>'],
  [
    'classes, styles and ids',
    '<p class="MsoNormal" style="color: red" id="intro" data-x="1" aria-label="x">Tea</p>',
    '<p>Tea</p>',
  ],
  [
    'spans and fonts',
    '<p><span style="font-size: 11pt"><font face="Arial">Tea</font></span></p>',
    '<p>Tea</p>',
  ],
  [
    'a bad list start and type',
    '<ol start="-2" type="disc"><li>Tea</li></ol>',
    '<ol><li>Tea</li></ol>',
  ],
  ['nothing but white space', '  \n ', ''],
];

describe('sanitizeRichText in Chromium', () => {
  let browser;
  let session;

  const clean = async (html) => {
    await session.page.getByRole('textbox', { name: 'HTML to clean' }).fill(html);
    return (await session.page.getByTestId('sanitized-html').textContent()) ?? '';
  };

  before(async () => {
    browser = await launchChromium();
    session = await openGallery(browser, { section: 'rich-text' });
  });

  after(async () => {
    assert.deepEqual(session.errors, [], 'the page logged errors');
    await browser.close();
  });

  it('leaves harmful markup harmless', async () => {
    for (const [name, input, expected] of HARMFUL) {
      assert.equal(await clean(input), expected, name);
    }
    // Nothing ran while the markup was parsed and cleaned.
    assert.equal(await session.page.evaluate(() => globalThis.hit), undefined);
  });

  it('keeps the markup the field writes unchanged', async () => {
    for (const [name, input] of KEPT) {
      assert.equal(await clean(input), input, name);
    }
  });

  it("brings other editors' markup to the field's own, keeping the text", async () => {
    for (const [name, input, expected] of NORMALISED) {
      assert.equal(await clean(input), expected, name);
    }
  });
});

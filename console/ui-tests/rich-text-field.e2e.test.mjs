// The rich-text field in Chromium: typing, the toolbar, the shortcuts, links and pasting,
// read back through the HTML the field hands its caller.
/* global ClipboardEvent, DataTransfer, document -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { launchChromium, openGallery } from './browser.mjs';

describe('RichTextField in Chromium', () => {
  let browser;
  let session;
  let page;

  const content = () => page.getByRole('textbox', { name: 'Content', exact: true });
  const tool = (name) =>
    page.locator('.k-field', { has: content() }).getByRole('button', { name, exact: true });
  const emitted = async () =>
    JSON.parse((await page.getByTestId('content-html').textContent()) ?? '');
  /** Waits for the field to hand back `expected`; a failure shows what it handed back. */
  const waitForEmitted = async (expected) => {
    await page
      .waitForFunction(
        (html) => document.querySelector('[data-testid="content-html"]')?.textContent === html,
        JSON.stringify(expected),
      )
      .catch(() => undefined);
    assert.equal(await emitted(), expected);
  };

  /** Pastes as a word processor or browser would: a ClipboardEvent carrying its DataTransfer. */
  const paste = (data) =>
    content().evaluate((editor, entries) => {
      const transfer = new DataTransfer();
      for (const [type, text] of Object.entries(entries)) transfer.setData(type, text);
      editor.dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }),
      );
    }, data);

  before(async () => {
    browser = await launchChromium();
    session = await openGallery(browser, { section: 'rich-text' });
    page = session.page;
    await content().waitFor();
  });

  beforeEach(async () => {
    // Each case starts from an empty field.
    await content().click();
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Delete');
    await waitForEmitted('');
  });

  after(async () => {
    assert.deepEqual(session.errors, [], 'the page logged errors');
    await browser.close();
  });

  it('shows its placeholder, is labelled, and hands back nothing until written in', async () => {
    const field = content();
    assert.equal(await field.getAttribute('aria-multiline'), 'true');
    assert.equal(await field.getAttribute('aria-placeholder'), 'Write your page content...');
    assert.equal(
      await field.locator('p').first().getAttribute('data-placeholder'),
      'Write your page content...',
    );
    assert.equal(await emitted(), '');
    // The area is as tall as asked, before any text.
    const box = await field.boundingBox();
    assert.ok(box !== null && box.height >= 200, `the writing area is ${box?.height} px high`);
  });

  it('applies bold, italic, heading and lists from the toolbar, with pressed states', async () => {
    await page.keyboard.type('Fresh milk');
    await page.keyboard.press('Control+A');
    await tool('Bold').click();
    await waitForEmitted('<p><strong>Fresh milk</strong></p>');
    assert.equal(await tool('Bold').getAttribute('aria-pressed'), 'true');
    assert.equal(await tool('Italic').getAttribute('aria-pressed'), 'false');

    await tool('Italic').click();
    await waitForEmitted('<p><strong><em>Fresh milk</em></strong></p>');

    await tool('Heading').click();
    await waitForEmitted('<h2><strong><em>Fresh milk</em></strong></h2>');
    assert.equal(await tool('Heading').getAttribute('aria-pressed'), 'true');

    await tool('Subheading').click();
    await waitForEmitted('<h3><strong><em>Fresh milk</em></strong></h3>');
    assert.equal(await tool('Heading').getAttribute('aria-pressed'), 'false');

    // A list item starts with a paragraph: the heading becomes one.
    await tool('Bulleted list').click();
    await waitForEmitted('<ul><li><p><strong><em>Fresh milk</em></strong></p></li></ul>');
    assert.equal(await tool('Bulleted list').getAttribute('aria-pressed'), 'true');

    await tool('Numbered list').click();
    await waitForEmitted('<ol><li><p><strong><em>Fresh milk</em></strong></p></li></ol>');
    assert.equal(await tool('Bulleted list').getAttribute('aria-pressed'), 'false');
    assert.equal(await tool('Numbered list').getAttribute('aria-pressed'), 'true');
  });

  it('applies the same with the keyboard shortcuts', async () => {
    await page.keyboard.press('Control+B');
    await page.keyboard.type('Sugar');
    await page.keyboard.press('Control+B');
    await page.keyboard.type(' and ');
    await page.keyboard.press('Control+I');
    await page.keyboard.type('salt');
    await waitForEmitted('<p><strong>Sugar</strong> and <em>salt</em></p>');

    await page.keyboard.press('Control+Alt+2');
    await waitForEmitted('<h2><strong>Sugar</strong> and <em>salt</em></h2>');
    await page.keyboard.press('Control+Alt+0');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Control+I');
    await page.keyboard.press('Control+Shift+8');
    await page.keyboard.type('One');
    await page.keyboard.press('Enter');
    await page.keyboard.type('Two');
    await waitForEmitted(
      '<p><strong>Sugar</strong> and <em>salt</em></p><ul><li><p>One</p></li><li><p>Two</p></li></ul>',
    );
    // The whole list becomes numbered.
    await page.keyboard.press('Control+Shift+7');
    await waitForEmitted(
      '<p><strong>Sugar</strong> and <em>salt</em></p><ol><li><p>One</p></li><li><p>Two</p></li></ol>',
    );
  });

  it('moves along the toolbar with the arrow keys from one tab stop', async () => {
    await page.keyboard.type('Tea');
    await tool('Bold').focus();
    await page.keyboard.press('ArrowRight');
    assert.equal(
      await page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
      'Italic',
    );
    await page.keyboard.press('End');
    assert.equal(
      await page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
      'Link',
    );
    await page.keyboard.press('ArrowRight');
    assert.equal(
      await page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
      'Bold',
    );
    const tabStops = await page
      .locator('.k-field', { has: content() })
      .locator('[role="toolbar"] button[tabindex="0"]')
      .count();
    assert.equal(tabStops, 1);
  });

  it('adds, edits and removes a link, refusing addresses that are not web, mail or phone', async () => {
    await page.keyboard.type('Call us today');
    // Select "us".
    for (let step = 0; step < ' today'.length; step += 1) await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Shift+ArrowLeft');
    await page.keyboard.press('Shift+ArrowLeft');
    await page.keyboard.press('Control+K');

    const address = page.getByRole('textbox', { name: 'Link address' });
    await address.fill('javascript:alert(1)');
    await page.keyboard.press('Enter');
    const describedBy = (await address.getAttribute('aria-describedby')) ?? '';
    assert.equal(
      await page.locator(`[id="${describedBy}"]`).textContent(),
      'Enter a web address such as https://shop.co.ke, an e-mail address or a phone number.',
    );
    assert.equal(await emitted(), '<p>Call us today</p>');

    await address.fill('shop.co.ke/contact');
    await page.getByRole('button', { name: 'Apply' }).click();
    await waitForEmitted('<p>Call <a href="https://shop.co.ke/contact">us</a> today</p>');
    assert.equal(await tool('Link').getAttribute('aria-pressed'), 'true');

    // The caret inside the link: the toolbar's Link edits it.
    await tool('Link').click();
    assert.equal(await address.inputValue(), 'https://shop.co.ke/contact');
    await address.fill('0712 345 678');
    await page.getByRole('checkbox', { name: 'Open in a new window' }).click();
    await page.getByRole('button', { name: 'Apply' }).click();
    await waitForEmitted(
      '<p>Call <a href="tel:0712345678" target="_blank" rel="noopener noreferrer">us</a> today</p>',
    );

    await tool('Link').click();
    await page.getByRole('button', { name: 'Remove link' }).click();
    await waitForEmitted('<p>Call us today</p>');
    assert.equal(await address.count(), 0);
  });

  it('cleans pasted rich markup down to its own, running nothing', async () => {
    await paste({
      'text/html':
        '<p>Hi <b>there</b><img src="x" onerror="window.pasted = 1">' +
        '<script>window.pasted = 2</script></p>' +
        '<p onclick="window.pasted = 3"><a href="javascript:window.pasted = 4">bad</a> ' +
        '<a href="https://kebs.org" target="_blank">good</a></p>',
      'text/plain': 'Hi there bad good',
    });
    await waitForEmitted(
      '<p>Hi <strong>there</strong></p><p>bad <a href="https://kebs.org" target="_blank" rel="noopener noreferrer">good</a></p>',
    );
    assert.equal(await page.evaluate(() => globalThis.pasted), undefined);
  });

  it('reads bold and italic from a word processor and an online document', async () => {
    await paste({
      'text/html':
        '<html xmlns:o="urn:schemas-microsoft-com:office:office"><head><style>p.MsoNormal{margin:0}</style></head>' +
        '<body><p class="MsoNormal"><b><span style="font-size:11pt">Word bold</span></b><o:p></o:p></p>' +
        '<p class="MsoNormal"><i>Word italic</i></p></body></html>',
    });
    await waitForEmitted('<p><strong>Word bold</strong></p><p><em>Word italic</em></p>');

    await page.keyboard.press('Control+A');
    await page.keyboard.press('Delete');
    // An online document wraps everything in a <b> that is not bold and marks bold with styles.
    await paste({
      'text/html':
        '<meta charset="utf-8"><b style="font-weight:normal;" id="docs-internal-guid-1">' +
        '<p dir="ltr"><span style="font-weight:700;">Docs bold</span><span style="font-weight:400;"> and </span>' +
        '<span style="font-style:italic;font-weight:400;">italic</span></p>' +
        '<ul><li dir="ltr"><p dir="ltr"><span>item</span></p></li></ul></b>',
    });
    await waitForEmitted(
      '<p><strong>Docs bold</strong> and <em>italic</em></p><ul><li><p>item</p></li></ul>',
    );
  });

  it('keeps pasted plain text as text, a paragraph a line', async () => {
    await paste({ 'text/plain': 'Line one <b>not bold</b>\nLine two' });
    await waitForEmitted('<p>Line one &lt;b&gt;not bold&lt;/b&gt;</p><p>Line two</p>');
  });

  it('shows a value set from outside, sanitised, without handing it back', async () => {
    const description = page.getByRole('textbox', { name: 'Description', exact: true });
    await description.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('Gone');
    await page.waitForFunction(
      () =>
        document.querySelector('[data-testid="description-html"]')?.textContent === '<p>Gone</p>',
    );
    await page.getByRole('button', { name: 'Restore the description' }).click();
    await description.getByText('Keeps for a year sealed').waitFor();
    assert.equal(await description.locator('strong').textContent(), 'Kericho');
  });

  it('is read-only and its toolbar unavailable when disabled', async () => {
    const terms = page.getByRole('textbox', { name: 'Terms of service', exact: true });
    assert.equal(await terms.getAttribute('contenteditable'), 'false');
    assert.equal(await terms.getAttribute('aria-disabled'), 'true');
    const bold = page
      .locator('.k-field', { has: terms })
      .getByRole('button', { name: 'Bold', exact: true });
    assert.equal(await bold.isDisabled(), true);
  });

  it('marks itself invalid and reads its message with it', async () => {
    const policy = page.getByRole('textbox', { name: 'Return policy', exact: true });
    assert.equal(await policy.getAttribute('aria-invalid'), 'true');
    assert.equal(await policy.getAttribute('aria-required'), 'true');
    const describedBy = (await policy.getAttribute('aria-describedby')) ?? '';
    assert.equal(
      await page.locator(`[id="${describedBy}"]`).textContent(),
      'Say how buyers start a return.',
    );
  });
});

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchChromium, openGallery } from './browser.mjs';

describe('MoneyField in Chromium', () => {
  let browser;
  let session;

  const held = async (testId) =>
    JSON.parse((await session.page.getByTestId(testId).textContent()) ?? '');
  const retype = async (field, text) => {
    await field.focus();
    // Focus selects the amount, so typing replaces it as a cashier expects.
    await session.page.keyboard.type(text);
  };

  before(async () => {
    browser = await launchChromium();
    session = await openGallery(browser, { section: 'fields' });
  });

  after(async () => {
    assert.deepEqual(session.errors, [], 'the page logged errors');
    await browser.close();
  });

  it('shows a grouped amount at rest, plain digits while editing, and hands the caller cents', async () => {
    const price = session.page.getByRole('textbox', { name: 'Price', exact: true });
    assert.equal(await price.inputValue(), '1,250.00');
    await price.focus();
    assert.equal(await price.inputValue(), '1250');

    await retype(price, '2499.5');
    assert.equal(await held('price-value'), 249950);
    await price.blur();
    assert.equal(await price.inputValue(), '2,499.50');
  });

  it('drops letters and a third decimal while typing', async () => {
    const price = session.page.getByRole('textbox', { name: 'Price', exact: true });
    await retype(price, 'Ksh 12a.345');
    assert.equal(await price.inputValue(), '12.34');
    assert.equal(await held('price-value'), 1234);
  });

  it('keeps decimal shillings without float noise', async () => {
    const float = session.page.getByRole('textbox', { name: 'Opening float', exact: true });
    await retype(float, '1234567.89');
    assert.equal(await held('float-value'), 1234567.89);
    await float.blur();
    assert.equal(await float.inputValue(), '1,234,567.89');

    await retype(float, '0.29');
    assert.equal(await held('float-value'), 0.29);
  });

  it('flags an unreadable amount on leaving the field and hands the caller null', async () => {
    const price = session.page.getByRole('textbox', { name: 'Price', exact: true });
    // A decimal comma would mean a hundred times the amount: refuse it.
    await retype(price, '1,50');
    await price.blur();
    assert.equal(await held('price-value'), null);
    assert.equal(await price.inputValue(), '1,50');
    assert.equal(await price.getAttribute('aria-invalid'), 'true');
    const describedBy = (await price.getAttribute('aria-describedby')) ?? '';
    const message = await session.page
      .locator(`[id="${describedBy.split(' ')[0] ?? ''}"]`)
      .textContent();
    assert.equal(message, 'Enter an amount such as 1,250.00.');

    await retype(price, '150');
    await price.blur();
    assert.equal(await held('price-value'), 15000);
    assert.equal(await price.getAttribute('aria-invalid'), null);
  });

  it('hands the caller null when emptied', async () => {
    const price = session.page.getByRole('textbox', { name: 'Price', exact: true });
    await price.focus();
    await session.page.keyboard.press('Backspace');
    assert.equal(await held('price-value'), null);
    await price.blur();
    assert.equal(await price.inputValue(), '');
  });
});

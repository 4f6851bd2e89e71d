/* global navigator -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { focused, launchChromium, openGallery } from './browser.mjs';

describe('CodeInput in Chromium', () => {
  let browser;
  let session;
  let boxes;

  const values = () => boxes.evaluateAll((inputs) => inputs.map((input) => input.value).join(''));
  const focusedBox = async () => (await focused(session.page))?.label;
  const completed = () =>
    session.page
      .getByTestId('code-completed')
      .textContent()
      .then((text) => JSON.parse(text ?? ''));

  /** Pastes through the real clipboard, as Ctrl+V would. */
  const paste = async (boxIndex, text) => {
    await session.page.evaluate((value) => navigator.clipboard.writeText(value), text);
    await boxes.nth(boxIndex).focus();
    await session.page.keyboard.press('Control+V');
  };

  before(async () => {
    browser = await launchChromium();
    session = await openGallery(browser, { section: 'code' });
    await session.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    boxes = session.page.getByRole('group', { name: 'Verification code' }).getByRole('textbox');
  });

  after(async () => {
    assert.deepEqual(session.errors, [], 'the page logged errors');
    await browser.close();
  });

  // "Start again" mounts a fresh CodeInput, cheaper than a new page on a slow machine.
  beforeEach(async () => {
    await session.page.getByRole('button', { name: 'Start again' }).click();
    assert.equal(await values(), '');
  });

  it('fills every box from a pasted code, focuses the last box and completes once', async () => {
    await paste(0, '482913');
    assert.equal(await values(), '482913');
    assert.equal(await focusedBox(), 'Digit 6 of 6');
    assert.deepEqual(await completed(), ['482913']);
  });

  it('fills from the current box onward, ignores separators and drops what does not fit', async () => {
    await paste(2, '12');
    assert.equal(await values(), '12');
    // The boxes before the paste stay empty; focus lands after the last filled box.
    assert.deepEqual(await boxes.evaluateAll((inputs) => inputs.map((input) => input.value)), [
      '',
      '',
      '1',
      '2',
      '',
      '',
    ]);
    assert.equal(await focusedBox(), 'Digit 5 of 6');

    await paste(4, '7-8 9');
    assert.deepEqual(await boxes.evaluateAll((inputs) => inputs.map((input) => input.value)), [
      '',
      '',
      '1',
      '2',
      '7',
      '8',
    ]);
    assert.equal(await focusedBox(), 'Digit 6 of 6');
    assert.deepEqual(await completed(), []);
  });

  it('moves on after each typed digit, ignores letters and completes on the sixth', async () => {
    await boxes.first().focus();
    await session.page.keyboard.type('12a3');
    assert.equal(await values(), '123');
    assert.equal(await focusedBox(), 'Digit 4 of 6');
    await session.page.keyboard.type('456');
    assert.equal(await values(), '123456');
    assert.deepEqual(await completed(), ['123456']);
  });

  it('clears a filled box on Backspace, then moves back from the empty box', async () => {
    await boxes.first().focus();
    await session.page.keyboard.type('1234');
    assert.equal(await focusedBox(), 'Digit 5 of 6');

    // Box 5 is empty: Backspace only moves to box 4.
    await session.page.keyboard.press('Backspace');
    assert.equal(await focusedBox(), 'Digit 4 of 6');
    assert.equal(await values(), '1234');

    // Box 4 holds a digit: Backspace clears it and stays.
    await session.page.keyboard.press('Backspace');
    assert.equal(await focusedBox(), 'Digit 4 of 6');
    assert.equal(await values(), '123');

    await session.page.keyboard.press('Backspace');
    assert.equal(await focusedBox(), 'Digit 3 of 6');

    // Typing over the refocused box replaces its digit rather than appending.
    await session.page.keyboard.type('9');
    assert.equal(await values(), '129');
    assert.equal(await focusedBox(), 'Digit 4 of 6');
  });

  it('spreads a code the browser autofills into the first box', async () => {
    await boxes.first().fill('905172');
    assert.equal(await values(), '905172');
    assert.deepEqual(await completed(), ['905172']);
  });
});

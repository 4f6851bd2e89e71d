/* global document -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { focused, launchChromium, openGallery } from './browser.mjs';

describe('Dialog and ConfirmDialog in Chromium', () => {
  let browser;
  let session;

  const page = () => session.page;
  const isInsideDialog = () =>
    page().evaluate(
      () => document.activeElement?.closest('[role="dialog"], [role="alertdialog"]') !== null,
    );

  before(async () => {
    browser = await launchChromium();
    session = await openGallery(browser, { section: 'overlays' });
  });

  after(async () => {
    assert.deepEqual(session.errors, [], 'the page logged errors');
    await browser.close();
  });

  it('opens from the keyboard, keeps Tab inside, and on Escape closes and refocuses its trigger', async () => {
    const trigger = page().getByRole('button', { name: 'Add customer' });
    await trigger.focus();
    await page().keyboard.press('Enter');

    const dialog = page().getByRole('dialog', { name: 'Add customer' });
    await dialog.waitFor();
    assert.equal((await focused(page()))?.tag, 'input', 'focus starts in the first field');

    // Six Tabs pass every control in the dialog at least once; focus never escapes.
    for (let step = 0; step < 6; step += 1) {
      await page().keyboard.press('Tab');
      assert.ok(await isInsideDialog(), `focus left the dialog after ${step + 1} Tab presses`);
    }

    await page().keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.equal((await focused(page()))?.text, 'Add customer');
    assert.equal(await page().getByTestId('customer-submitted').textContent(), 'nothing yet');
  });

  it('submits its form when Enter is pressed in a field', async () => {
    await page().getByRole('button', { name: 'Add customer' }).click();
    const dialog = page().getByRole('dialog', { name: 'Add customer' });
    await dialog.getByLabel('Full name').fill('Wanjiru Mwangi');
    await dialog.getByLabel('Full name').press('Enter');
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await page().getByTestId('customer-submitted').textContent(), 'Wanjiru Mwangi');
  });

  it('starts a danger confirmation on Cancel, and Escape returns focus to the opener', async () => {
    const opener = page().getByRole('button', { name: 'Delete product' });
    await opener.click();
    const alert = page().getByRole('alertdialog', { name: 'Delete Sugar 1 kg?' });
    await alert.waitFor();
    // Enter right after opening must not delete anything.
    assert.equal((await focused(page()))?.text, 'Cancel');

    await page().keyboard.press('Escape');
    await alert.waitFor({ state: 'detached' });
    assert.equal((await focused(page()))?.text, 'Delete product');
  });

  it('keeps a confirmation open and busy until its async action settles', async () => {
    await page().getByRole('button', { name: 'Delete product' }).click();
    const alert = page().getByRole('alertdialog', { name: 'Delete Sugar 1 kg?' });
    const confirm = alert.getByRole('button', { name: 'Delete product' });
    await confirm.click();
    assert.equal(await confirm.getAttribute('aria-busy'), 'true');

    // Escape is ignored while the deletion runs.
    await page().keyboard.press('Escape');
    assert.ok(await alert.isVisible());
    await alert.waitFor({ state: 'detached' });
  });
});

// Kiosk mode in Chromium against a real kovrin-backend seeded with the demo shop: the
// owner locks the till into a self-checkout with an exit PIN (a mismatched confirmation
// starts over), the console keeps the till open through navigation and a reload, the PIN
// is stored only as a digest, a customer prices a promo code (refused and accepted by the
// backend, and priced again when the cart grows), wrong PINs lock the pad, and the right
// PIN brings the normal till back.
/* global document, getComputedStyle, localStorage -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import {
  DEMO_OWNER,
  DEMO_STORE,
  DESKTOP,
  PHONE,
  requestJson,
  shoot,
  shootPair,
  startLiveBackend,
  until,
} from './live-backend.mjs';
import { closeTill, demoProducts, openTill, scanBurst, scannableProduct } from './till-support.mjs';

const EXIT_PIN = '2580';
const VOUCHER = { code: 'KARIBU10', percent: 10 };
const SHOP_PRIMARY = '#b5179e';

/** The till's money text: "Ksh", a blank, en-KE digits, two decimals only with cents. */
function tillMoney(cents) {
  const shillings = cents / 100;
  const withCents = cents % 100 !== 0;
  const format = new Intl.NumberFormat('en-KE', {
    minimumFractionDigits: withCents ? 2 : 0,
    maximumFractionDigits: withCents ? 2 : 0,
  });
  return `Ksh ${format.format(shillings)}`;
}

describe('kiosk mode against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let opened;
  let product;

  const page = () => opened.page;
  const pinDialog = (name) => page().getByRole('dialog', { name });
  const tillNav = () => page().getByRole('navigation', { name: 'Till' });
  const kioskHeader = () => page().locator('.kiosk-header');
  const gridCards = () => page().getByRole('list', { name: 'Products' }).getByRole('listitem');

  /** Presses the PIN's digits on the dialog's keypad, as a finger would. */
  const pressPin = async (dialog, pin) => {
    const keypad = dialog.getByRole('group', { name: 'PIN keypad' });
    for (const digit of pin) {
      await keypad.getByRole('button', { name: digit, exact: true }).click();
    }
  };

  /** A PIN entered and answered: the pad is empty again (or the dialog has gone). */
  const enterPin = async (dialog, pin) => {
    await pressPin(dialog, pin);
    await dialog
      .getByRole('img', { name: `${pin.length} of 4 digits entered` })
      .waitFor({ state: 'detached' });
  };

  const scan = (code) => scanBurst(page(), code);

  const stored = (key) => page().evaluate((name) => localStorage.getItem(name), key);

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    const session = await backend.signIn(DEMO_OWNER);
    const { token } = session;

    // A voucher and a live storefront theme, made the way the console's own screens do.
    const voucher = await requestJson(`${backend.apiBase}/vouchers`, {
      method: 'POST',
      token,
      body: {
        code: VOUCHER.code,
        name: 'Karibu',
        discount_type: 'percentage',
        discount_value: VOUCHER.percent,
        is_active: true,
      },
    });
    assert.ok([200, 201].includes(voucher.status), JSON.stringify(voucher.body));
    const theme = await requestJson(`${backend.apiBase}/sellers/me/themes`, {
      method: 'POST',
      token,
      body: {
        name: 'Soko',
        status: 'live',
        settings: {
          colors: {
            primary: SHOP_PRIMARY,
            background: '#fff8e7',
            text: '#2b2118',
            muted: '#7a6a58',
            accent: '#f77f00',
          },
        },
      },
    });
    assert.ok([200, 201].includes(theme.status), JSON.stringify(theme.body));

    product = scannableProduct(await demoProducts(backend, token), (entry) => entry.price >= 10);
    assert.ok(product, 'the demo shop has a product with an EAN-13 and no variants');

    opened = await openTill(browser, backend, session);
  });

  after(() => closeTill(opened, browser, backend));

  it('starts kiosk mode once the exit PIN is confirmed, and a mismatch starts over', async () => {
    // A staff member's sale in progress does not carry over to the customer's screen.
    const cartLines = () => page().getByRole('list', { name: 'Cart lines' }).getByRole('listitem');
    await scan(product.barcode);
    await until('the staff sale', async () => (await cartLines().count()) === 1);
    await tillNav().getByRole('button', { name: 'Kiosk' }).click();
    const setPin = pinDialog('Set exit PIN');
    await setPin.getByText("Choose a 4-digit PIN you'll use to exit kiosk mode.").waitFor();
    await shootPair(page(), 'pos-kiosk-pin', () => setPin.waitFor());

    await pressPin(setPin, '1234');
    const confirm = pinDialog('Confirm PIN');
    await confirm.getByText('Enter the same 4 digits again.').waitFor();
    await pressPin(confirm, '5678');
    await setPin.getByText("PINs didn't match. Start again.").waitFor();

    await pressPin(setPin, EXIT_PIN);
    await pressPin(pinDialog('Confirm PIN'), EXIT_PIN);
    await kioskHeader().getByRole('heading', { name: DEMO_STORE }).waitFor();
    await kioskHeader().getByText('Tap items to add them to your order').waitFor();
    assert.equal(await page().getByRole('dialog').count(), 0);
    assert.equal(await cartLines().count(), 0, 'the kiosk starts with an empty cart');

    // No way out of the self-checkout but the staff lock.
    assert.equal(await tillNav().count(), 0);
    for (const name of ['Orders', 'Customers', 'Exit']) {
      assert.equal(await page().getByRole('button', { name, exact: true }).count(), 0, name);
    }
    assert.equal(await stored('kiosk_active'), '1');
    const digest = await stored('kiosk_exit_pin');
    assert.match(digest, /^v1:[0-9a-f]+:[0-9a-f]+$/);
    assert.ok(!digest.includes(EXIT_PIN), 'the PIN digits are not stored');

    // The live storefront theme dresses the kiosk.
    await until(
      'the storefront colours',
      async () =>
        (await page().evaluate(() =>
          getComputedStyle(document.querySelector('.pos-screen')).getPropertyValue('--color-brand'),
        )) === SHOP_PRIMARY,
    );
    assert.equal(JSON.parse(await stored('kiosk_theme_colors')).primary, SHOP_PRIMARY);
  });

  it('keeps the till open when another page is asked for, and after a reload', async () => {
    await page().goto(new URL('/orders', page().url()).href);
    await until('back on the till', () => new URL(page().url()).pathname === '/pos');
    await kioskHeader().getByRole('heading', { name: DEMO_STORE }).waitFor();

    await page().reload();
    await kioskHeader().getByRole('heading', { name: DEMO_STORE }).waitFor();
    assert.equal(new URL(page().url()).pathname, '/pos');
    assert.equal(await tillNav().count(), 0);
    // The catalogue is back from the device before a customer can scan.
    await gridCards().first().waitFor();
  });

  it('prices a promo code with the backend, and again when the cart grows', async () => {
    const priceCents = Math.round(product.price * 100);
    await scan(product.barcode);
    const cart = page().getByRole('region', { name: 'Cart' });
    await cart.getByRole('heading', { name: 'My Order · 1' }).waitFor();
    await cart.getByRole('button', { name: `PAY  ${tillMoney(priceCents)}` }).waitFor();
    assert.equal(await cart.getByRole('button', { name: 'Walk-in customer' }).count(), 0);
    assert.equal(await cart.getByLabel('NOTE').count(), 0);

    await cart.getByRole('button', { name: 'Have a promo code?' }).click();
    const field = cart.getByRole('textbox', { name: 'Promo code' });
    await field.fill('nope');
    assert.equal(await field.inputValue(), 'NOPE');
    await cart.getByRole('button', { name: 'Apply' }).click();
    await cart.getByText('Code NOPE is not a valid voucher').waitFor();
    await shoot(page(), 'pos-kiosk-promo-refused');

    await field.fill(VOUCHER.code.toLowerCase());
    await cart.getByRole('button', { name: 'Apply' }).click();
    const discountOf = (cents) => Math.round((cents * VOUCHER.percent) / 100);
    await cart.getByText(`Code ${VOUCHER.code}`, { exact: false }).first().waitFor();
    await cart.getByText(`· − ${tillMoney(discountOf(priceCents))}`).waitFor();
    await cart
      .getByRole('button', { name: `PAY  ${tillMoney(priceCents - discountOf(priceCents))}` })
      .waitFor();

    // A second unit doubles the subtotal; the backend prices the code again.
    await scan(product.barcode);
    await cart.getByText(`· − ${tillMoney(discountOf(2 * priceCents))}`).waitFor();
    await shootPair(page(), 'pos-kiosk-till', async () => {
      if (page().viewportSize().width < 900) {
        await page().getByRole('button', { name: 'View cart' }).click();
      }
      await page().getByRole('button', { name: /^PAY/ }).waitFor();
    });
    // The sheet opened on the narrow till closed when the till widened again: narrowing
    // once more shows the grid with its cart bar, not the sheet over it.
    await page().setViewportSize(PHONE);
    await page().getByRole('button', { name: 'View cart' }).waitFor();
    assert.equal(await page().getByRole('dialog').count(), 0);
    await page().setViewportSize(DESKTOP);
  });

  it('locks the pad after five wrong PINs and lets staff out with the right one', async () => {
    await page().clock.install();
    await kioskHeader().getByRole('button', { name: 'Staff exit' }).click();
    const exit = pinDialog('Staff exit');
    await exit.getByText('Enter your PIN to exit kiosk mode.').waitFor();
    for (let attempt = 1; attempt < 5; attempt += 1) {
      await enterPin(exit, '1111');
      await exit.getByText('Wrong PIN. Try again.').waitFor();
    }
    await enterPin(exit, '1111');
    await exit.getByText(/^Too many wrong attempts\. Try again in (30|29)s\.$/).waitFor();
    assert.equal(await exit.getByRole('button', { name: '2', exact: true }).isDisabled(), true);
    assert.equal(await stored('kiosk_active'), '1');
    await shootPair(page(), 'pos-kiosk-exit-locked', () => exit.waitFor());

    await page().clock.fastForward(31_000);
    await until('the pad takes PINs again', () =>
      exit.getByRole('button', { name: '2', exact: true }).isEnabled(),
    );
    await pressPin(exit, EXIT_PIN);
    await tillNav().getByRole('button', { name: 'Orders' }).waitFor();
    assert.equal(await kioskHeader().count(), 0);
    assert.equal(await stored('kiosk_active'), '0');
    await page()
      .getByRole('region', { name: 'Cart' })
      .getByRole('heading', { name: /^Cart/ })
      .waitFor();
  });

  it('starts again with the stored PIN, without asking for a new one', async () => {
    await tillNav().getByRole('button', { name: 'Kiosk' }).click();
    const ask = pinDialog('Start kiosk mode?');
    await ask
      .getByText('The till locks into a customer self-checkout screen. Exiting requires your PIN.')
      .waitFor();
    await ask.getByRole('button', { name: 'Start kiosk' }).click();
    await kioskHeader().getByRole('heading', { name: DEMO_STORE }).waitFor();
    assert.equal(await stored('kiosk_active'), '1');

    await kioskHeader().getByRole('button', { name: 'Staff exit' }).click();
    await pressPin(pinDialog('Staff exit'), EXIT_PIN);
    await tillNav().getByRole('button', { name: 'Orders' }).waitFor();
    assert.equal(await stored('kiosk_active'), '0');
  });
});

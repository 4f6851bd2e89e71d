import { describe, expect, it } from 'vitest';
import { isAllowedLinkAddress, LINK_ADDRESS_MESSAGE, readLinkAddress } from './linkAddress';

describe('readLinkAddress', () => {
  it.each([
    ['https://shop.co.ke/tea?size=1', 'https://shop.co.ke/tea?size=1'],
    ['  http://shop.co.ke  ', 'http://shop.co.ke'],
    ['HTTPS://SHOP.CO.KE', 'HTTPS://SHOP.CO.KE'],
    ['shop.co.ke', 'https://shop.co.ke'],
    ['www.shop.co.ke/contact#map', 'https://www.shop.co.ke/contact#map'],
    ['shop.co.ke:8080/tea', 'https://shop.co.ke:8080/tea'],
    ['mailto:care@shop.co.ke', 'mailto:care@shop.co.ke'],
    ['mailto:care@shop.co.ke?subject=Order', 'mailto:care@shop.co.ke?subject=Order'],
    ['care@shop.co.ke', 'mailto:care@shop.co.ke'],
    ['tel:+254 712 345 678', 'tel:+254712345678'],
    ['0712 345 678', 'tel:0712345678'],
    ['(020) 123-4567', 'tel:0201234567'],
  ])('takes %j as %j', (typed, href) => {
    expect(readLinkAddress(typed)).toEqual({ ok: true, href });
  });

  it.each([
    [''],
    ['   '],
    ['javascript:alert(1)'],
    ['JavaScript:alert(1)'],
    ['javascript:shop.co.ke'],
    ['data:text/html,<script>alert(1)</script>'],
    ['vbscript:msgbox(1)'],
    ['file:///etc/passwd'],
    ['ftp://shop.co.ke'],
    ['https://'],
    ['mailto:'],
    ['mailto:not-an-address'],
    ['tel:call-me'],
    ['/pages/about'],
    ['tea and sugar'],
    ['shop'],
  ])('refuses %j, saying what it takes', (typed) => {
    expect(readLinkAddress(typed)).toEqual({ ok: false, message: LINK_ADDRESS_MESSAGE });
  });
});

describe('isAllowedLinkAddress', () => {
  it.each([
    ['https://shop.co.ke', true],
    ['mailto:care@shop.co.ke', true],
    ['tel:+254712345678', true],
    // A bare host is fine to type in the link box, but an href must say what it is.
    ['shop.co.ke', false],
    ['javascript:alert(1)', false],
    [' data:text/html,x', false],
  ])('%j: %s', (href, allowed) => {
    expect(isAllowedLinkAddress(href)).toBe(allowed);
  });
});

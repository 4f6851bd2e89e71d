import { describe, expect, it } from 'vitest';
import { drawQrSvg, qrHtml } from './qrCode';

describe('QR drawing', () => {
  it('draws the code at the asked size with its quiet zone and finder patterns', () => {
    const svg = drawQrSvg('https://etims.example/verify/KRACU0100000001', 160);
    expect(svg).not.toBeNull();
    expect(svg).toMatch(/viewBox="0 0 (\d+) \1" width="160" height="160"/);
    // The top-left finder pattern starts one module in, past the quiet zone.
    expect(svg).toContain('M1 1h1v1h-1z');
    expect(svg).not.toContain('M0 0h1');
  });

  it('prints the code in place of the labelled box, and the box for nothing to encode', () => {
    expect(qrHtml('pay-1001', 120, drawQrSvg)).toContain('<svg');
    expect(qrHtml('', 120, drawQrSvg)).toContain('qr-missing');
  });
});

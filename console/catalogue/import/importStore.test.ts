import { afterEach, describe, expect, it } from 'vitest';
import { ImportFileError, loadCSV, reset, setMapping, useImportStore } from './importStore';

function productsFile(count: number): string {
  const lines = ['Title,Price,Cost'];
  for (let n = 1; n <= count; n++) lines.push(`Product ${n},${100 + n},${n}`);
  return lines.join('\n');
}

describe('useImportStore', () => {
  afterEach(reset);

  it.each([
    [1000, null],
    [1001, 'This file holds 1,001 products. Import at most 1,000 products at a time'],
  ])('takes a file of %i products only within the limit', async (count, refusal) => {
    const loading = loadCSV(productsFile(count), 'sheet.csv');
    if (refusal === null) {
      await loading;
      expect(useImportStore.getState()).toMatchObject({ fileName: 'sheet.csv', step: 0 });
      expect(useImportStore.getState().groups.groups).toHaveLength(count);
    } else {
      await expect(loading).rejects.toThrow(ImportFileError);
      await expect(loading).rejects.toThrow(refusal);
      expect(useImportStore.getState().headers).toEqual([]);
    }
  });

  it.each([
    ['a quote left open', 'Title,Price\n"Tea,200', 'A quoted cell is never closed (row 1)'],
    ['headings alone', 'Title,Price\n\n', 'This file has no rows under its heading row'],
    ['an empty file', '', 'This file has no rows under its heading row'],
  ])('refuses %s with the reason and keeps what was loaded', async (_name, text, reason) => {
    await loadCSV('Title,Price\nTea,200', 'good.csv');
    await expect(loadCSV(text, 'bad.csv')).rejects.toThrow(reason);
    expect(useImportStore.getState().fileName).toBe('good.csv');
  });

  it('checks the rows again when the mapping changes', async () => {
    await loadCSV('Title,Price,Cost\nTea,200,abc', 'sheet.csv');
    expect(useImportStore.getState().errors).toEqual([
      { row: 0, field: 'cost_price', message: 'Cost Price must be a number' },
    ]);
    await setMapping('cost_price', null);
    expect(useImportStore.getState().errors).toEqual([]);
    expect(useImportStore.getState().mapping).toEqual({ title: 0, price: 1 });
  });
});

import { describe, expect, it } from 'vitest';
import {
  DEFAULT_SORT,
  ageText,
  appendPage,
  checkoutFigures,
  checkoutsCsv,
  checkoutsCsvName,
  contactOf,
  exportRows,
  parseCheckoutPage,
  recoveryTargets,
  recoveryWhatsappUrl,
  sortByHeading,
  toggledAll,
  totalText,
  visibleCheckouts,
  type Checkout,
  type CheckoutView,
} from './abandonedCheckouts';

const hex = (n: number) => n.toString(16).padStart(24, '0');

function checkout(n: number, fields: Record<string, unknown> = {}): Checkout {
  const page = parseCheckoutPage({
    checkouts: [
      {
        _id: hex(n),
        order_number: `#${1000 + n}`,
        total: n * 100,
        items: [],
        created_at: new Date(Date.UTC(2026, 2, 1, 8, n)).toISOString(),
        ...fields,
      },
    ],
    total: 1,
  });
  const first = page.checkouts[0];
  if (first === undefined) throw new Error(`checkout ${n} was refused: ${page.refused.join()}`);
  return first;
}

const address = (full_name: string, email = '', phone = '') => ({
  shipping_address: { full_name, email, phone },
});

describe('parseCheckoutPage', () => {
  it('keeps the recovery fields of the right type and skips broken rows', () => {
    const page = parseCheckoutPage({
      checkouts: [
        { _id: hex(1), order_number: '#1', total: 5, recovery_email_sent: true },
        { _id: hex(2), order_number: '#2', total: 5, recovery_email_sent: 'yes' },
        { _id: hex(3), order_number: '#3' },
      ],
      total: 9,
    });
    expect(page.checkouts.map((row) => row.recovery_email_sent)).toEqual([true, undefined]);
    expect(page.total).toBe(9);
    expect(page.refused).toEqual([expect.stringContaining('total must be a number')]);
  });

  it('refuses an answer without a checkouts list, naming what came', () => {
    expect(() => parseCheckoutPage({ orders: [] })).toThrow(/no checkouts list: \{"orders":\[\]\}/);
  });
});

describe('appendPage', () => {
  it('appends a later page once per _id, keeping the loaded order', () => {
    const loaded = [checkout(1), checkout(2)];
    // A newer checkout pushed #2 down onto page 2 while the pages were read.
    const appended = appendPage(loaded, [checkout(2), checkout(3), checkout(3)]);
    expect(appended.map((row) => row._id)).toEqual([hex(1), hex(2), hex(3)]);
  });
});

describe('visibleCheckouts', () => {
  const rows = [
    checkout(1, { ...address('baraka Otieno', 'b@x.ke'), total: 300 }),
    checkout(2, { ...address('Amina Wanjiru', 'amina@shop.ke'), recovery_email_sent: true }),
    checkout(3, { ...address('Chebet', 'c@x.ke'), total: 50, order_number: '#AMI-9' }),
    checkout(4, { total: 1000 }),
  ];
  const view = (change: Partial<CheckoutView>): CheckoutView => ({
    filter: 'all',
    search: '',
    sort: DEFAULT_SORT,
    ...change,
  });
  const ids = (change: Partial<CheckoutView>) =>
    visibleCheckouts(rows, view(change)).map((row) => row.order_number);

  it.each<[string, Partial<CheckoutView>, string[]]>([
    ['newest first by default', {}, ['#1004', '#AMI-9', '#1002', '#1001']],
    [
      'oldest first',
      { sort: { field: 'created_at', direction: 'asc' } },
      ['#1001', '#1002', '#AMI-9', '#1004'],
    ],
    // Lower-cased, so "baraka" sorts after "Amina" and before "Chebet"; no name is "Unknown".
    [
      'by customer A to Z',
      { sort: { field: 'customer', direction: 'asc' } },
      ['#1002', '#1001', '#AMI-9', '#1004'],
    ],
    [
      'by total, largest first',
      { sort: { field: 'total', direction: 'desc' } },
      ['#1004', '#1001', '#1002', '#AMI-9'],
    ],
    ['sent only', { filter: 'sent' }, ['#1002']],
    ['not sent only', { filter: 'not_sent' }, ['#1004', '#AMI-9', '#1001']],
    ['search in the name, any case', { search: 'AMINA' }, ['#1002']],
    ['search in the e-mail', { search: 'shop.ke' }, ['#1002']],
    ['search in the order number', { search: 'ami-9' }, ['#AMI-9']],
    ['search and filter together', { search: 'ami', filter: 'not_sent' }, ['#AMI-9']],
    ['a search that finds nothing', { search: 'zzz' }, []],
  ])('%s', (_case, change, expected) => {
    expect(ids(change)).toEqual(expected);
  });

  it('leaves the loaded rows in their order', () => {
    ids({ sort: { field: 'total', direction: 'asc' } });
    expect(rows.map((row) => row.order_number)).toEqual(['#1001', '#1002', '#AMI-9', '#1004']);
  });
});

it.each([
  ['another heading sorts by it descending', 'total', { field: 'total', direction: 'desc' }],
  ['the same heading turns the direction', 'created_at', { field: 'created_at', direction: 'asc' }],
] as const)('%s', (_case, field, expected) => {
  expect(sortByHeading(DEFAULT_SORT, field)).toEqual(expected);
});

describe('checkoutFigures', () => {
  const rows = (sent: number, of: number) =>
    Array.from({ length: of }, (_, n) =>
      checkout(n + 1, { total: 10.5, recovery_email_sent: n < sent }),
    );

  it.each([
    [3, 7, '43%'],
    [1, 3, '33%'],
    [2, 3, '67%'],
    [1, 8, '13%'],
    [0, 4, '0%'],
    [4, 4, '100%'],
    [0, 0, '0%'],
  ])('%i of %i sent is a rate of %s', (sent, of, rate) => {
    expect(checkoutFigures(rows(sent, of))).toMatchObject({ count: of, sent, rate });
  });

  it('sums the loaded totals in cents, in the first row currency', () => {
    const figures = checkoutFigures([
      checkout(1, { total: 0.1, currency: 'USD' }),
      checkout(2, { total: 0.2 }),
    ]);
    expect(figures.value).toBe(
      new Intl.NumberFormat('en-KE', { style: 'currency', currency: 'USD' }).format(0.3),
    );
  });
});

it('writes the total with two decimals in the row currency', () => {
  expect(totalText(checkout(1, { total: 1250 }))).toBe(
    new Intl.NumberFormat('en-KE', {
      style: 'currency',
      currency: 'KES',
      minimumFractionDigits: 2,
    }).format(1250),
  );
});

describe('ageText', () => {
  const at = Date.parse('2026-03-10T12:00:00.000Z');
  const ago = (ms: number) => checkout(1, { created_at: new Date(at - ms).toISOString() });
  const minute = 60_000;
  it.each([
    [0, '0m ago'],
    [59 * minute + 59_000, '59m ago'],
    [60 * minute, '1h ago'],
    [23 * 60 * minute + 59 * minute, '23h ago'],
    [24 * 60 * minute, '1 day ago'],
    [47 * 60 * minute, '1 day ago'],
    [48 * 60 * minute, '2 days ago'],
    // A clock a little behind the server's is not "-1m ago".
    [-30_000, '0m ago'],
  ])('%i ms old is "%s"', (ms, text) => {
    expect(ageText(ago(ms), at)).toBe(text);
  });

  it('is empty without a readable time', () => {
    expect(ageText(checkout(1, { created_at: 'soon' }), at)).toBe('');
  });
});

describe('contact and WhatsApp', () => {
  it('names a checkout without a shipping name "Unknown"', () => {
    expect(contactOf(checkout(1, address('  ')))).toEqual({
      name: 'Unknown',
      email: '',
      phone: '',
    });
  });

  it.each([
    ['0712 345 678', 'https://wa.me/254712345678?text='],
    ['+254 712 345 678', 'https://wa.me/254712345678?text='],
  ])('writes to %s as international digits', (phone, start) => {
    const url = recoveryWhatsappUrl(checkout(1, address('Amina', '', phone)));
    expect(url?.startsWith(start)).toBe(true);
    expect(new URL(url ?? '').searchParams.get('text')).toBe(
      "Hi Amina, we noticed you left some items in your cart. Would you like to complete your purchase? We're happy to help!",
    );
  });

  it.each([[''], ['  '], ['n/a']])('offers no WhatsApp link for the phone %j', (phone) => {
    expect(recoveryWhatsappUrl(checkout(1, address('Amina', '', phone)))).toBeNull();
  });
});

describe('selection', () => {
  const shown = [checkout(1), checkout(2, { recovery_email_sent: true }), checkout(3)];

  it('sends the bulk recovery only to selected rows not yet sent, in the order shown', () => {
    expect(recoveryTargets(shown, new Set([hex(3), hex(2), hex(1)]))).toEqual([hex(1), hex(3)]);
  });

  it.each([
    ['selects every shown row', new Set([hex(1)]), [hex(1), hex(2), hex(3)]],
    ['clears when all are selected', new Set([hex(1), hex(2), hex(3)]), []],
  ])('the heading box %s', (_case, selected, expected) => {
    expect([...toggledAll(shown, selected)]).toEqual(expected);
  });

  it.each([
    ['the selected rows in the order shown', new Set([hex(3), hex(1)]), [hex(1), hex(3)]],
    ['every shown row without a selection', new Set<string>(), [hex(1), hex(2), hex(3)]],
  ])('exports %s', (_case, selected, expected) => {
    expect(exportRows(shown, selected).map((row) => row._id)).toEqual(expected);
  });
});

describe('checkoutsCsv', () => {
  it('writes the headings and one line per checkout', () => {
    const csv = checkoutsCsv([
      checkout(1, {
        ...address('Amina "Mama" Wanjiru', 'amina@shop.ke'),
        total: 1630,
        item_count: 3,
        created_at: '2026-03-04T12:05:00.000+03:00',
        recovery_email_sent: true,
      }),
      checkout(2, { total: 99.5, currency: 'USD', items: [{}, {}] }),
    ]);
    expect(csv.split('\n')).toEqual([
      '"Customer","Email","Items","Total","Currency","Created","Recovery Sent"',
      '"Amina ""Mama"" Wanjiru","amina@shop.ke","3","1630.00","KES","2026-03-04T09:05:00.000Z","Yes"',
      '"Unknown","","2","99.50","USD","2026-03-01T08:02:00.000Z","No"',
    ]);
  });

  it.each([
    ['=HYPERLINK("http://x")', `"'=HYPERLINK(""http://x"")"`],
    ['+254700000000', `"'+254700000000"`],
    ['-Amina', `"'-Amina"`],
    ['@Amina', `"'@Amina"`],
  ])('keeps a shopper named %s as text', (name, cell) => {
    const line = checkoutsCsv([checkout(1, address(name, '=cmd@x.ke'))]).split('\n')[1];
    expect(line).toBe(`${cell},"'=cmd@x.ke","0","100.00","KES","2026-03-01T08:01:00.000Z","No"`);
  });

  it('names the file with the UTC date', () => {
    expect(checkoutsCsvName(Date.parse('2026-03-04T22:30:00.000Z'))).toBe(
      'abandoned-checkouts-2026-03-04.csv',
    );
  });
});

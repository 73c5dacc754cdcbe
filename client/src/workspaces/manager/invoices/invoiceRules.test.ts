import { describe, expect, it } from 'vitest';
import { testInvoice, TODAY } from '../testing/testData';
import {
  advancedFilterCount,
  amendPreview,
  correctability,
  correctionTexts,
  exportedInvoices,
  filterInvoices,
  initialFilters,
  NO_FILTERS,
  reasonIsClear,
  revealInvoice,
  saleRates,
  type InvoiceFilters,
} from './invoiceRules';
import { invoiceLogCsv } from '../exports/invoiceLogCsv';
import { paymentText } from './CorrectionDialogs';
import { csvCell, writeCsv } from '../exports/csv';

const invoices = [
  testInvoice({
    id: 'paid',
    invoice_number: 1001,
    paid_minor: 10_000,
    customer_name_snapshot: 'بقالية الأمل',
  }),
  testInvoice({
    id: 'unpaid',
    invoice_number: 1002,
    paid_minor: 0,
    customer_name_snapshot: 'محل إبراهيم',
    exchange_rate_at_sale: 12_000,
  }),
  testInvoice({
    id: 'override',
    invoice_number: 1003,
    paid_minor: 10_000,
    has_price_override: true,
    driver_id: 'd2',
    driver_name_snapshot: 'وسيم',
    invoice_code: 'فرع-5',
  }),
  testInvoice({
    id: 'voided',
    invoice_number: 1004,
    paid_minor: 0,
    status: 'voided',
    has_price_override: true,
    business_date: '2025-02-20',
    invoice_code: 'ZV-77',
  }),
];
const ids = (filters: Partial<InvoiceFilters>) =>
  filterInvoices(invoices, { ...NO_FILTERS, ...filters }).map((invoice) => invoice.id);

describe('the invoice log’s filters', () => {
  it.each([
    [{ quick: 'all' }, ['paid', 'unpaid', 'override', 'voided']],
    [{ quick: 'unpaid' }, ['unpaid']],
    [{ quick: 'override' }, ['override']],
    [{ quick: 'voided' }, ['voided']],
    [{ driverId: 'd2' }, ['override']],
    [{ rate: 12_000 }, ['unpaid']],
    [{ from: TODAY, to: TODAY }, ['paid', 'unpaid', 'override']],
    [{ from: TODAY, to: '2025-02-01' }, ['paid', 'unpaid', 'override', 'voided']],
    [{ from: '2025-02-28', to: '2025-02-01' }, ['voided']],
    [{ to: '2025-02-28' }, ['voided']],
    [{ query: '#1002' }, ['unpaid']],
    [{ query: '1004' }, ['voided']],
    [{ query: '100' }, ['paid', 'unpaid', 'override', 'voided']],
    [{ query: 'ابراهيم' }, ['unpaid']],
    [{ query: 'zv-77' }, ['voided']],
    [{ query: 'فرع' }, ['override']],
    [{ query: 'وسيم' }, ['override']],
    [{ query: 'قنوات', quick: 'unpaid' }, ['unpaid']],
  ] as const)('keep %o', (filters, expected) => {
    expect(ids(filters)).toEqual(expected);
  });

  it('start "today" as the whole of today', () => {
    expect(initialFilters('today', TODAY, 'x')).toEqual({
      ...NO_FILTERS,
      query: 'x',
      from: TODAY,
      to: TODAY,
    });
    expect(initialFilters('override', TODAY, '')).toEqual({ ...NO_FILTERS, quick: 'override' });
  });

  it('count the advanced filters in use and offer the sale rates highest first', () => {
    expect(advancedFilterCount({ ...NO_FILTERS, driverId: 'd', from: TODAY })).toBe(2);
    expect(saleRates(invoices)).toEqual([12_000, 11_500]);
  });

  it('are relaxed to show an invoice opened from elsewhere', () => {
    const hiding: InvoiceFilters = {
      quick: 'unpaid',
      query: 'لا يطابق',
      driverId: 'd9',
      rate: 1,
      from: '2025-01-01',
      to: '2025-01-31',
    };
    expect(revealInvoice(hiding, invoices[0]!)).toEqual(NO_FILTERS);
    expect(revealInvoice(hiding, invoices[3]!)).toMatchObject({ quick: 'voided', from: '', to: '' });
    const fitting: InvoiceFilters = {
      ...NO_FILTERS,
      quick: 'unpaid',
      query: 'ابراهيم',
      from: TODAY,
      to: TODAY,
    };
    expect(revealInvoice(fitting, invoices[1]!)).toEqual(fitting);
  });

  it('export voided invoices only under "voided"', () => {
    expect(exportedInvoices(invoices, 'all').map((invoice) => invoice.id)).toEqual([
      'paid',
      'unpaid',
      'override',
    ]);
    expect(exportedInvoices(invoices, 'voided').map((invoice) => invoice.id)).toEqual(['voided']);
  });
});

describe('correcting an invoice', () => {
  it.each([
    ['offline', 'synced', false, correctionTexts.offlineTip],
    ['not yet synced', 'offline_saved', true, correctionTexts.notSyncedTip],
    ['waiting for review', 'needs_attention', true, correctionTexts.notSyncedTip],
  ] as const)('is refused %s', (_, syncState, online, tooltip) => {
    expect(correctability(testInvoice({ syncState }), online)).toMatchObject({
      allowed: false,
      tooltip,
    });
  });

  it('is allowed for a synced invoice online', () => {
    expect(correctability(testInvoice(), true)).toEqual({ allowed: true });
  });

  it('previews the balances of a new payment', () => {
    const invoice = testInvoice({
      paid_minor: 5_000,
      total_balance_before_pay_minor: 30_000,
      new_balance_due_minor: 25_000,
    });
    expect(amendPreview(invoice, 8_000, 20_000)).toEqual({
      dueFrom: 25_000,
      dueTo: 22_000,
      balanceFrom: 20_000,
      balanceTo: 17_000,
    });
    expect(amendPreview(invoice, 0, null)).toMatchObject({ balanceFrom: 25_000, balanceTo: 30_000 });
  });

  it.each([
    ['ab', false],
    ['  ab  ', false],
    ['abc', true],
  ])('takes %j as a clear reason: %s', (reason, clear) => {
    expect(reasonIsClear(reason)).toBe(clear);
  });
});

describe('the amended payment field', () => {
  it.each([
    [1_450, 'USD', '14.50'],
    [1_400, 'USD', '14'],
    [0, 'USD', '0'],
    [5_000, 'SYP', '5000'],
    [0, 'SYP', '0'],
  ] as const)('starts %d %s as %j', (paidMinor, currency, text) => {
    expect(paymentText({ paidMinor, currency })).toBe(text);
  });
});

describe('CSV', () => {
  it.each([
    ['plain', 'plain'],
    ['=SUM(A1)', "'=SUM(A1)"],
    ['  +1', "'  +1"],
    ['\u200F-x', "'\u200F-x"],
    ['-12.5', '-12.5'],
    ['@me', "'@me"],
    ['\u0007bell', "'\u0007bell"],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['two\nlines', '"two\nlines"'],
    ['nul\u0000gone', 'nulgone'],
  ])('writes the text %j as %j', (text, cell) => {
    expect(csvCell(text)).toBe(cell);
  });

  it.each([
    [12.5, '12.5'],
    [Number.NaN, '0'],
    [null, ''],
  ])('writes %s as %j', (value, cell) => {
    expect(csvCell(value)).toBe(cell);
  });

  it('starts with a byte-order mark and separates lines with CR LF, none at the end', () => {
    expect(
      writeCsv(
        ['a', 'b'],
        [
          [1, 'x'],
          [2, 'y'],
        ],
      ),
    ).toBe('\uFEFFa,b\r\n1,x\r\n2,y');
  });

  it('writes an invoice row with its amounts in its currency', () => {
    const usd = testInvoice({
      currency: 'USD',
      invoice_number: 1005,
      net_total_minor: 1_250,
      paid_minor: 1_000,
      equivalent_syp: 143_750,
      equivalent_usd_cents: 1_250,
      created_at: '2025-03-02T05:07:00.000Z',
    });
    const [, line] = invoiceLogCsv([usd]).split('\r\n');
    expect(line?.split(',')).toEqual([
      '1005',
      '#1005',
      'مرسلة',
      TODAY,
      '08:07',
      'بقالية الأمل',
      'قنوات',
      'سامر',
      'USD',
      '11500',
      '100.00',
      '0.00',
      '12.50',
      '0.00',
      '300.00',
      '10.00',
      '250.00',
      '143750',
      '12.50',
      'لا',
    ]);
  });
});

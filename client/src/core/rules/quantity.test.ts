import { describe, expect, it } from 'vitest';
import { formatMilli, formatMilliGrouped, formatStockText, parseDecimalToMilli } from './quantity';

const MAX = Number.MAX_SAFE_INTEGER;

describe('formatMilli and formatMilliGrouped', () => {
  it.each([
    [12500, false, '12.5', '12.5'],
    [12000, false, '12', '12'],
    [12500, true, '12.500', '12.500'],
    [12345, false, '12.345', '12.345'],
    [12340, false, '12.34', '12.34'],
    [5, false, '0.005', '0.005'],
    [0, false, '0', '0'],
    [0, true, '0.000', '0.000'],
    [-1500, false, '-1.5', '\u22121.5'],
    [-1500, true, '-1.500', '\u22121.500'],
    [1234567890, false, '1234567.89', '1,234,567.89'],
    [MAX, false, '9007199254740.991', '9,007,199,254,740.991'],
    [12499.6, false, '12.5', '12.5'],
    [Number.NaN, false, '0', '0'],
  ])('%s (fixed %s) → %s / %s', (value, fixed, plain, grouped) => {
    expect(formatMilli(value, fixed)).toBe(plain);
    expect(formatMilliGrouped(value, fixed)).toBe(grouped);
  });
});

describe('formatStockText', () => {
  it.each([
    { stock: 0, perCarton: 12, mode: 'unit', expected: '0 (نفد)' },
    { stock: 24, perCarton: 12, mode: 'unit', expected: '2 كرتونة' },
    { stock: 5, perCarton: 12, mode: 'unit', expected: '5 قطعة' },
    { stock: 26, perCarton: 12, mode: 'unit', expected: '2 كرتونة و 2 قطعة' },
    { stock: -14, perCarton: 12, mode: 'unit', expected: '-1 كرتونة و 2 قطعة' },
    { stock: -5, perCarton: 12, mode: 'unit', expected: '-5 قطعة' },
    { stock: -24, perCarton: 12, mode: 'unit', expected: '-2 كرتونة' },
    { stock: 7, perCarton: 0, mode: 'unit', expected: '7 كرتونة' },
    { stock: 7, perCarton: Number.NaN, mode: 'unit', expected: '7 كرتونة' },
    { stock: MAX, perCarton: 1, mode: 'unit', expected: '9007199254740991 كرتونة' },
    { stock: 0, perCarton: 12, mode: 'weight', expected: '0 (نفد)' },
    { stock: 12500, perCarton: 12, mode: 'weight', expected: '12.5 كغ' },
    { stock: 1234000, perCarton: 12, mode: 'weight', expected: '1,234 كغ' },
    { stock: -750, perCarton: 12, mode: 'weight', expected: '\u22120.75 كغ' },
  ] as const)(
    '$stock at $perCarton per carton ($mode) → $expected',
    ({ stock, perCarton, mode, expected }) => {
      expect(formatStockText(stock, perCarton, mode)).toBe(expected);
    },
  );

  it('counts pieces by default', () => {
    expect(formatStockText(13, 12)).toBe('1 كرتونة و 1 قطعة');
  });
});

describe('parseDecimalToMilli', () => {
  it.each([
    ['12.5', 12500],
    ['١٢٫٥', 12500],
    ['۱۲٫۵', 12500],
    ['1,500', 1500],
    ['50,500', 50500000],
    ['2,000', 2000000],
    ['49,500', 49500],
    ['1،5', 1500],
    ['1،000،000', 1000000000],
    ['1,000,000', 1000000000],
    ['1,234.5', 1234500],
    ['١٬٢٣٤', 1234000],
    ['0.0005', 1],
    ['0.0004', 0],
    ['0.9995', 1000],
    ['2.12349', 2123],
    ['-3', 0],
    ['\u22123', 0],
    ['3\u20131', 0],
    ['—3', 0],
    ['', 0],
    ['   ', 0],
    ['.', 0],
    ['.5', 500],
    ['5.', 5000],
    [' 7 ', 7000],
    ['1 500', 1500000],
    ['\u200F12\u200E', 12000],
    ['\uFEFF4', 4000],
    ['1.2.3', 0],
    ['abc', 0],
    ['1e3', 0],
    ['000012', 12000],
    ['9007199254740.991', MAX],
    ['9007199254741', MAX],
    ['12345678901234567', MAX],
    ['1'.repeat(65), 0],
    [',5', 500],
  ])('%j → %s', (input, expected) => {
    expect(parseDecimalToMilli(input)).toBe(expected);
  });

  it.each([12.5, null, undefined, {}])('reads the non-text %s as 0', (input) => {
    expect(parseDecimalToMilli(input)).toBe(0);
  });
});

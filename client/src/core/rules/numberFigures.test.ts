import { describe, expect, it } from 'vitest';
import {
  dateTimeText,
  moneyFigures,
  quantityFigures,
  rateFigures,
  splitNumericText,
  unitLabel,
} from './numberFigures';

describe('splitNumericText', () => {
  it.each([
    ['12 كغ', { figures: '12', unit: 'كغ' }],
    ['12 kg', { figures: '12 kg' }],
    ['1,234,567 ل.س', { figures: '1,234,567', unit: 'ل.س' }],
    ['3.5 كم', { figures: '3.5', unit: 'كم' }],
    ['−15 د', { figures: '−15', unit: 'د' }],
    ['٣ قطع', { figures: '٣', unit: 'قطع' }],
    ['40 USD', { figures: '40', unit: 'USD' }],
    ['12 كغم', { figures: '12 كغم' }],
    ['كغ 12', { figures: 'كغ 12' }],
    ['12ل.س', { figures: '12ل.س' }],
    [42, { figures: '42' }],
  ])('%j', (value, expected) => {
    expect(splitNumericText(value)).toEqual(expected);
  });
});

describe('moneyFigures', () => {
  it.each([
    [-150, 'USD', false, '−$1.50'],
    [1234567, 'SYP', false, '1,234,567'],
    [-1234567, 'SYP', false, '−1,234,567'],
    [5, 'USD', true, '+$0.05'],
    [2500, 'SYP', true, '+2,500'],
    [0, 'SYP', true, '0'],
    [12.5, 'SYP', false, '13'],
    [Number.NaN, 'USD', false, '$0.00'],
    [Number.POSITIVE_INFINITY, 'SYP', true, '0'],
    [123456789, 'USD', false, '$1,234,567.89'],
  ] as const)('%s %s (sign %s) shows %s', (value, currency, showSign, expected) => {
    expect(moneyFigures(value, currency, showSign)).toBe(expected);
  });
});

describe('quantityFigures', () => {
  it.each([
    ['kg', 1, 12500, '12.500', 'كغ'],
    ['kg', 1, 1234567, '1,234.567', 'كغ'],
    ['carton', 1234, undefined, '1,234', 'كرتونة'],
    ['piece', 2.6, undefined, '3', 'قطعة'],
    ['box', 7, undefined, '7', 'قطعة'],
  ])('%s %s/%s shows %s %s', (unit, quantity, milli, figures, label) => {
    expect(quantityFigures(unit, quantity, milli)).toBe(figures);
    expect(unitLabel(unit)).toBe(label);
  });
});

describe('dateTimeText', () => {
  it.each([
    ['', 'datetime', '—'],
    ['   ', 'date', '—'],
    [null, 'datetime', '—'],
    ['2025-01-31', 'datetime', '2025-01-31'],
    ['2025-01-31', 'date', '2025-01-31'],
    ['2025-01-31', 'time', '—'],
    ['2025-02-30', 'date', '—'],
    ['2025-01-31T21:15:02.123Z', 'datetime', '2025-02-01 00:15'],
    ['2025-01-31T21:15:02.123Z', 'date', '2025-02-01'],
    ['2025-01-31T21:15:02.123Z', 'time', '00:15'],
    ['2025-01-31 09:15:00 +03:00', 'datetime', '2025-01-31 09:15'],
    ['2025-01-31T09:15:00 +0300', 'time', '09:15'],
    ['yesterday', 'datetime', '—'],
  ])('%j as %s is %s', (iso, mode, expected) => {
    expect(dateTimeText(iso, mode as 'datetime')).toBe(expected);
  });
});

describe('rateFigures', () => {
  it.each([
    [11500, '11,500'],
    [14999.6, '15,000'],
  ])('%s is %s', (rate, expected) => {
    expect(rateFigures(rate)).toBe(expected);
  });
});

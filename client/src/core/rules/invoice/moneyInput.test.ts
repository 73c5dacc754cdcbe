import { describe, expect, it } from 'vitest';
import { formatMoneyInput, parseMoneyInput } from './moneyInput';

const MAX = Number.MAX_SAFE_INTEGER;

describe('parseMoneyInput', () => {
  // text, pounds ("SYP"), cents ("USD"); null: refused
  it.each<[string, number | null, number | null]>([
    ['1500', 1500, 150000],
    ['1.500', 1500, 150],
    ['1,5', 2, 150],
    ['1,500', 1500, 150000],
    ['0,500', 1, 50],
    ['12.345,6', 12346, 1234560],
    ['1،25', 1, 125],
    ['1.5', 2, 150],
    ['1.25', 1, 125],
    ['1.245', 1245, 125],
    ['1.244', 1244, 124],
    ['0.4', 0, 40],
    ['0.005', 0, 1],
    ['1.234.567', 1234567, 123456700],
    ['1,234,567.89', 1234568, 123456789],
    ['1.234.567,89', 1234568, 123456789],
    ['1،234،567', 1234567, 123456700],
    ['1،234.5', 1235, 123450],
    ['12,34', 12, 1234],
    ['1234,5', 1235, 123450],
    ['007', 7, 700],
    ['0', 0, 0],
    ['.5', 1, 50],
    ['$ 12.50', 13, 1250],
    ['١٬٥٠٠', 1500, 150000],
    ['١٫٥', 2, 150],
    ['۱۲۳', 123, 12300],
    ['\u200F 2 500 \u200E', 2500, 250000],
    ['99999999999999999999', MAX, MAX],
    ['9007199254740991', MAX, MAX],
    ['90071992547409.91', 90071992547410, MAX],
    ['1,,5', null, null],
    ['5.', null, null],
    ['5,', null, null],
    ['-5', null, null],
    ['−5', null, null],
    ['5–', null, null],
    ['—', null, null],
    ['', null, null],
    ['   ', null, null],
    ['1,5،0', null, null],
    ['12a', null, null],
    ['1.2.34', null, null],
    ['1,234,56', null, null],
    ['01,500', null, null],
    ['1234,567', null, null],
    ['1,234.5.6', null, null],
    ['1.23,4.5', null, null],
    ['1.2345,6', null, null],
    ['12.345,6789', null, null],
    ['1،2345', null, null],
    ['1'.repeat(49), null, null],
  ])('%j → %s pounds, %s cents', (text, pounds, cents) => {
    expect(parseMoneyInput(text, 'SYP')).toEqual(
      pounds === null ? { valid: false, minor: 0 } : { valid: true, minor: pounds },
    );
    expect(parseMoneyInput(text, 'USD')).toEqual(
      cents === null ? { valid: false, minor: 0 } : { valid: true, minor: cents },
    );
  });

  it('refuses what is not text', () => {
    expect(parseMoneyInput(1500, 'SYP')).toEqual({ valid: false, minor: 0 });
  });
});

describe('formatMoneyInput', () => {
  it.each([
    [150, 'USD', '1.50'],
    [100, 'USD', '1'],
    [5, 'USD', '0.05'],
    [123456789, 'USD', '1234567.89'],
    [1500, 'SYP', '1500'],
    [1500.6, 'SYP', '1501'],
    [0, 'SYP', ''],
    [-5, 'USD', ''],
    [Number.NaN, 'SYP', ''],
    [Number.POSITIVE_INFINITY, 'USD', ''],
  ] as const)('%s %s → %j', (minor, currency, expected) => {
    expect(formatMoneyInput(minor, currency)).toBe(expected);
  });

  it.each([150, 100, 5, 987654321])('reads its own dollar text back: %s cents', (cents) => {
    expect(parseMoneyInput(formatMoneyInput(cents, 'USD'), 'USD')).toEqual({ valid: true, minor: cents });
  });
});

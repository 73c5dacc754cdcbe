import { describe, expect, it } from 'vitest';
import { amountInputText, kgInputText, parseAmountEntry, parseKgEntry, parseWholeCount } from './amountEntry';

describe('amount entry', () => {
  it.each([
    ['180,000', 'SYP', 180_000],
    ['14,50', 'USD', 1_450],
    ['1,500', 'USD', 150],
    ['1,000', 'USD', 100_000],
    ['1,500', 'SYP', 1_500],
    ['٥٠٠٠', 'SYP', 5_000],
    ['۱۲۳', 'SYP', 123],
    ['1,234,567', 'SYP', 1_234_567],
    ['1,234.5', 'USD', 123_450],
    ['12٫5', 'USD', 1_250],
    ['12٬500', 'SYP', 12_500],
    ['12،5', 'USD', 1_250],
    ['،5', 'USD', 50],
    ['1،000،000', 'SYP', 1_000_000],
    ['\u200F250000\u200E', 'SYP', 250_000],
    [' 14.555 ', 'USD', 1_456],
    ['0.5', 'SYP', 1],
    ['0', 'SYP', 0],
    ['012,500', 'SYP', 13],
  ] as const)('reads %s in %s as %d', (text, currency, minor) => {
    expect(parseAmountEntry(text, { currency })).toBe(minor);
  });

  it.each([
    ['', 'SYP'],
    ['   ', 'SYP'],
    ['-5', 'SYP'],
    ['−5', 'SYP'],
    ['abc', 'SYP'],
    ['1.2.3', 'SYP'],
    ['1,2,3', 'SYP'],
    ['1,23,456', 'SYP'],
    ['1,5،0', 'SYP'],
    ['.', 'SYP'],
    ['1'.repeat(49), 'SYP'],
    ['99999999999999999999', 'SYP'],
  ] as const)('refuses %j in %s', (text, currency) => {
    expect(parseAmountEntry(text, { currency })).toBeNull();
  });

  it('reads signs only where negatives are allowed', () => {
    expect(parseAmountEntry('−1,500', { currency: 'SYP', allowNegative: true })).toBe(-1_500);
    expect(parseAmountEntry('-0', { currency: 'SYP', allowNegative: true })).toBe(0);
  });

  it('reads plain numbers without a currency', () => {
    expect(parseAmountEntry('11,500', { currency: null })).toBe(11_500);
    expect(parseAmountEntry('12.4', { currency: null })).toBe(12);
  });
});

describe('whole counts and weights', () => {
  it.each([
    ['24', 24],
    ['٢٤', 24],
    ['10,000', 10_000],
    ['1 000', 1_000],
    ['2.5', null],
    ['-3', null],
    ['', null],
    ['x', null],
  ])('reads the count %j as %s', (text, expected) => {
    expect(parseWholeCount(text)).toBe(expected);
  });

  it.each([
    ['12.5', 12_500],
    ['0', 0],
    ['٣٫٢٥', 3_250],
    ['1,5', 1_500],
    ['-1', null],
    ['1.2.3', null],
    ['1.2,5', null],
    ['1,2،3', null],
    ['', null],
    ['كيلو', null],
  ])('reads the weight %j as %s', (text, expected) => {
    expect(parseKgEntry(text)).toBe(expected);
  });
});

describe('amounts shown in fields', () => {
  it.each([
    [1_450, 'USD', '14.5'],
    [1_400, 'USD', '14'],
    [1_405, 'USD', '14.05'],
    [250_000, 'SYP', '250000'],
    [0, 'SYP', ''],
    [-5, 'USD', ''],
  ] as const)('shows %d %s as %j', (minor, currency, text) => {
    expect(amountInputText(minor, currency)).toBe(text);
  });

  it.each([
    [12_500, '12.5'],
    [3_000, '3'],
    [1_234, '1.234'],
  ])('shows %d thousandths as %s kg', (milli, text) => {
    expect(kgInputText(milli)).toBe(text);
  });
});

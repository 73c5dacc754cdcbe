import { describe, expect, it } from 'vitest';
import { clampNonNegative, clampSigned, convertCurrency, formatMoney, roundDiv, whole } from './money';

const MAX = Number.MAX_SAFE_INTEGER;

describe('whole', () => {
  it.each([
    [2.5, 3],
    [-2.5, -2],
    [-0.4, 0],
    [1e20, 1e20],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
    ['12', 0],
    [null, 0],
  ])('%s → %s', (input, expected) => {
    expect(Object.is(whole(input), expected)).toBe(true);
  });

  it('uses the stated default for anything but a finite number', () => {
    expect(whole(undefined, 7)).toBe(7);
  });
});

describe('roundDiv', () => {
  it.each([
    [7n, 2n, 4n],
    [-7n, 2n, -4n],
    [5n, 10n, 1n],
    [-5n, 10n, -1n],
    [4n, 10n, 0n],
    [-4n, 10n, 0n],
    [0n, 3n, 0n],
    [10n ** 30n + 1n, 2n, 5n * 10n ** 29n + 1n],
  ])('%s / %s → %s (halves away from zero)', (n, d, expected) => {
    expect(roundDiv(n, d)).toBe(expected);
  });

  it.each([0n, -3n])('refuses the denominator %s', (d) => {
    expect(() => roundDiv(1n, d)).toThrow('Denominator must be > 0');
  });
});

describe('clamps', () => {
  it.each([
    [10n ** 20n, MAX, MAX],
    [-(10n ** 20n), -MAX, 0],
    [-5n, -5, 0],
    [42n, 42, 42],
  ])('%s → signed %s, non-negative %s', (value, signed, nonNegative) => {
    expect(clampSigned(value)).toBe(signed);
    expect(clampNonNegative(value)).toBe(nonNegative);
  });
});

describe('convertCurrency', () => {
  it.each([
    { amount: 150, from: 'USD', to: 'SYP', rate: 11500, expected: 17250 },
    { amount: 10000, from: 'SYP', to: 'USD', rate: 11500, expected: 87 },
    { amount: 0, from: 'USD', to: 'SYP', rate: 0, expected: 0 },
    { amount: 3, from: 'USD', to: 'SYP', rate: 0, expected: 0 },
    { amount: 50, from: 'USD', to: 'SYP', rate: 1, expected: 1 },
    { amount: -150, from: 'USD', to: 'SYP', rate: 11500, expected: -17250 },
    { amount: -5750, from: 'SYP', to: 'USD', rate: 11500, expected: -50 },
    { amount: 12.6, from: 'SYP', to: 'SYP', rate: 11500, expected: 13 },
    { amount: 'x', from: 'USD', to: 'SYP', rate: 11500, expected: 0 },
    { amount: MAX, from: 'USD', to: 'SYP', rate: 11500, expected: MAX },
    { amount: -MAX, from: 'USD', to: 'SYP', rate: 11500, expected: -MAX },
    { amount: 100, from: 'USD', to: 'SYP', rate: 11500.5, expected: 11501 },
  ] as const)('$amount $from → $to at $rate = $expected', ({ amount, from, to, rate, expected }) => {
    expect(convertCurrency(amount, from, to, rate)).toBe(expected);
  });

  it('multiplies exactly beyond the safe range before dividing', () => {
    // The product 20000000000000050 is not a double: float arithmetic would lose the half and round down.
    expect(convertCurrency(2_000_000_000_000_005, 'USD', 'SYP', 10)).toBe(200_000_000_000_001);
  });
});

describe('formatMoney', () => {
  it.each([
    [-123456, 'SYP', true, '\u2212123,456 ل.س'],
    [123456, 'USD', true, '$1,234.56'],
    [-5, 'USD', true, '\u2212$0.05'],
    [123456, 'USD', false, '1,234.56'],
    [-123456, 'SYP', false, '\u2212123,456'],
    [0, 'SYP', true, '0 ل.س'],
    [0, 'USD', true, '$0.00'],
    [999, 'SYP', true, '999 ل.س'],
    [1000, 'SYP', true, '1,000 ل.س'],
    [MAX, 'SYP', false, '9,007,199,254,740,991'],
    [1e21, 'SYP', false, '1,000,000,000,000,000,000,000'],
    [-0.4, 'USD', true, '$0.00'],
    [Number.NaN, 'USD', true, '$0.00'],
  ] as const)('%s %s (symbol %s) → %s', (amount, currency, withSymbol, expected) => {
    expect(formatMoney(amount, currency, withSymbol)).toBe(expected);
  });

  it('shows the symbol by default', () => {
    expect(formatMoney(5, 'SYP')).toBe('5 ل.س');
  });
});

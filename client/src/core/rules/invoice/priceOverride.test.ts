import { describe, expect, it } from 'vitest';
import {
  OVERRIDE_NOT_ALLOWED,
  OVERRIDE_PRICE_INVALID,
  isWithinOverrideCap,
  priceOverridePolicy,
  validatePriceOverride,
} from './priceOverride';

describe('isWithinOverrideCap', () => {
  it.each([
    ['10 % up', 1000, 1100, 10, true],
    ['10 % down', 1000, 900, 10, true],
    ['just above 10 %', 1000, 1101, 10, false],
    ['just below -10 %', 1000, 899, 10, false],
    ['exactly 12.5 % up', 1000, 1125, 12.5, true],
    ['exactly 12.5 % down', 1000, 875, 12.5, true],
    ['beyond 12.5 %', 1000, 1126, 12.5, false],
    ['cap 0, unchanged price', 1000, 1000, 0, true],
    ['cap 0, any change', 1000, 1001, 0, false],
    ['no cap', 1000, 999999, null, true],
    ['a negative cap', 1000, 1000, -5, false],
    ['a cap that is not finite', 1000, 1000, Number.NaN, false],
    ['official 0 with a positive cap', 0, 123456, 10, true],
    ['official 0 with cap 0', 0, 5, 0, false],
    ['a new price of 0', 1000, 0, 10, false],
    ['a negative new price', 1000, -1, null, false],
    ['a new price that is not finite', 1000, Number.POSITIVE_INFINITY, null, false],
    ['an official price that is not finite', Number.NaN, 1000, null, false],
    ['a huge cap', 1000, 10 ** 15, 100_000_000_000, true],
    ['rounding of the prices first', 1000.4, 1100.4, 10, true],
    ['huge prices on big integers', 2 ** 52, 2 ** 52 + 2 ** 49, 12.5, true],
    ['huge prices just over the cap', 2 ** 52, 2 ** 52 + 2 ** 49 + 1, 12.5, false],
  ])('%s: %s → %s within ±%s %%', (_, official, price, cap, expected) => {
    expect(isWithinOverrideCap(official, price, cap)).toBe(expected);
  });
});

describe('validatePriceOverride', () => {
  it.each([
    ['not allowed', 1000, 1000, false, null, OVERRIDE_NOT_ALLOWED],
    ['not allowed comes first', 1000, 0, false, 10, OVERRIDE_NOT_ALLOWED],
    ['zero price', 1000, 0, true, null, OVERRIDE_PRICE_INVALID],
    ['price rounding to zero', 1000, 0.4, true, null, OVERRIDE_PRICE_INVALID],
    ['not a number', 1000, Number.NaN, true, 10, OVERRIDE_PRICE_INVALID],
    ['over the cap', 1000, 1101, true, 10, 'التعديل يتجاوز السقف المسموح به (±10%).'],
    ['over a fractional cap', 1000, 1200, true, 12.5, 'التعديل يتجاوز السقف المسموح به (±12.5%).'],
  ])('%s', (_, official, price, allowed, cap, reason) => {
    expect(validatePriceOverride(official, price, allowed, cap)).toEqual({ valid: false, reason });
  });

  it.each([
    ['within the cap', 1000, 1100, 10],
    ['without a cap', 1000, 5000, null],
    ['an official price of 0', 0, 700, 10],
  ])('accepts a price %s', (_, official, price, cap) => {
    expect(validatePriceOverride(official, price, true, cap)).toEqual({ valid: true });
  });
});

describe('priceOverridePolicy', () => {
  it.each([
    [
      'a manager',
      true,
      { canOverridePrice: false, maxOverridePercent: 5 },
      { allowed: true, capPercent: null, offered: true },
    ],
    [
      'a driver with a cap',
      false,
      { canOverridePrice: true, maxOverridePercent: 12.5 },
      { allowed: true, capPercent: 12.5, offered: true },
    ],
    [
      'a driver without a cap',
      false,
      { canOverridePrice: true, maxOverridePercent: null },
      { allowed: true, capPercent: null, offered: true },
    ],
    [
      'a driver with cap 0',
      false,
      { canOverridePrice: true, maxOverridePercent: 0 },
      { allowed: true, capPercent: 0, offered: false },
    ],
    [
      'a driver without the right',
      false,
      { canOverridePrice: false, maxOverridePercent: 10 },
      { allowed: false, capPercent: 10, offered: false },
    ],
  ])('%s', (_, isManager, user, expected) => {
    expect(priceOverridePolicy(isManager, user)).toEqual(expected);
  });
});

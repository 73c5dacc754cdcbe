import { describe, expect, it } from 'vitest';
import type { SaleUnit } from '../../store/records';
import {
  basePiecesFor,
  kgAmount,
  returnLineTotal,
  saleLineTotal,
  unitPriceFor,
  type PricedProduct,
} from './pricing';

const MAX = Number.MAX_SAFE_INTEGER;

function product(overrides: Partial<PricedProduct>): PricedProduct {
  return {
    baseCurrency: 'SYP',
    cartonPriceMinor: 24000,
    piecePriceMode: 'auto',
    pricePerKgMinor: 0,
    piecesPerCarton: 24,
    ...overrides,
  };
}

describe('unitPriceFor', () => {
  it.each<[string, Partial<PricedProduct>, SaleUnit, 'SYP' | 'USD', number, number]>([
    [
      'a USD carton of 24 sold by the piece in SYP',
      { baseCurrency: 'USD', cartonPriceMinor: 1000 },
      'piece',
      'SYP',
      11500,
      4792,
    ],
    ['an SYP carton sold by the piece in SYP', {}, 'piece', 'SYP', 11500, 1000],
    ['a piece price rounding half up', { cartonPriceMinor: 36 }, 'piece', 'SYP', 1, 2],
    ['a piece price rounding down', { cartonPriceMinor: 35 }, 'piece', 'SYP', 1, 1],
    ['an SYP carton sold by the piece in USD', { cartonPriceMinor: 276000 }, 'piece', 'USD', 11500, 100],
    [
      'an SYP piece in USD rounding in one step',
      { cartonPriceMinor: 1437, piecesPerCarton: 1 },
      'piece',
      'USD',
      11500,
      12,
    ],
    [
      'carton size below 1 counts as 1',
      { cartonPriceMinor: 500, piecesPerCarton: 0 },
      'piece',
      'SYP',
      1,
      500,
    ],
    ['a negative carton price counts as 0', { cartonPriceMinor: -500 }, 'piece', 'SYP', 1, 0],
    ['a rate below 1 counts as 1', { baseCurrency: 'USD', cartonPriceMinor: 2400 }, 'piece', 'SYP', 0, 1],
    [
      'a custom piece price',
      { piecePriceMode: 'custom', customPiecePriceMinor: 1250 },
      'piece',
      'SYP',
      11500,
      1250,
    ],
    [
      'a converted custom piece price',
      { baseCurrency: 'USD', piecePriceMode: 'custom', customPiecePriceMinor: 150 },
      'piece',
      'SYP',
      11500,
      17250,
    ],
    ['custom mode without a price derives it', { piecePriceMode: 'custom' }, 'piece', 'SYP', 11500, 1000],
    ['a carton', {}, 'carton', 'SYP', 11500, 24000],
    ['a USD carton in SYP', { baseCurrency: 'USD', cartonPriceMinor: 1000 }, 'carton', 'SYP', 11500, 115000],
    ['an SYP carton in USD', { cartonPriceMinor: 10000 }, 'carton', 'USD', 11500, 87],
    ['a kilogram price', { pricePerKgMinor: 7250 }, 'kg', 'SYP', 11500, 7250],
    [
      'a kilogram without its own price uses the carton price',
      { pricePerKgMinor: 0 },
      'kg',
      'SYP',
      11500,
      24000,
    ],
    ['a negative kilogram price falls back too', { pricePerKgMinor: -1 }, 'kg', 'SYP', 11500, 24000],
    ['a USD kilogram in SYP', { baseCurrency: 'USD', pricePerKgMinor: 250 }, 'kg', 'SYP', 11500, 28750],
    [
      'a huge USD carton by the piece',
      { baseCurrency: 'USD', cartonPriceMinor: MAX, piecesPerCarton: 1 },
      'piece',
      'SYP',
      11500,
      MAX,
    ],
    ['a non-integer carton price', { cartonPriceMinor: 2400.6, piecesPerCarton: 1 }, 'piece', 'SYP', 1, 2401],
  ])('%s', (_, overrides, unit, currency, rate, expected) => {
    expect(unitPriceFor(product(overrides), unit, currency, rate)).toBe(expected);
  });
});

describe('kgAmount', () => {
  it.each([
    [333, 7250, 2414],
    [1000, 7250, 7250],
    [500, 3, 2],
    [499, 3, 1],
    [-500, 7250, 0],
    [500, -7250, 0],
    [Number.NaN, 7250, 0],
    [MAX, MAX, MAX],
    [1500.4, 1000, 1500],
  ])('%s g at %s per kg → %s', (milli, price, expected) => {
    expect(kgAmount(milli, price)).toBe(expected);
  });
});

describe('line totals', () => {
  it.each([
    ['cartons', { unit: 'carton', quantity: 3, soldUnitPriceMinor: 24000, isBonusFree: false }, 72000],
    ['pieces', { unit: 'piece', quantity: 5, soldUnitPriceMinor: 1000, isBonusFree: false }, 5000],
    [
      'kilograms by weight, not by count',
      { unit: 'kg', quantity: 1, quantityMilli: 333, soldUnitPriceMinor: 7250, isBonusFree: false },
      2414,
    ],
    [
      'a kg line without a weight',
      { unit: 'kg', quantity: 4, soldUnitPriceMinor: 7250, isBonusFree: false },
      0,
    ],
    ['a bonus line', { unit: 'carton', quantity: 3, soldUnitPriceMinor: 24000, isBonusFree: true }, 0],
    ['a negative quantity', { unit: 'piece', quantity: -2, soldUnitPriceMinor: 1000, isBonusFree: false }, 0],
    ['a huge product', { unit: 'piece', quantity: 999999, soldUnitPriceMinor: MAX, isBonusFree: false }, MAX],
  ] as const)('sale: %s', (_, line, expected) => {
    expect(saleLineTotal(line)).toBe(expected);
  });

  it.each([
    ['pieces', { unit: 'piece', quantity: 2, unitPriceMinor: 1000 }, 2000],
    ['kilograms', { unit: 'kg', quantity: 1, quantityMilli: 1500, unitPriceMinor: 7250 }, 10875],
    ['a negative price', { unit: 'carton', quantity: 2, unitPriceMinor: -1 }, 0],
  ] as const)('return: %s', (_, line, expected) => {
    expect(returnLineTotal(line)).toBe(expected);
  });
});

describe('basePiecesFor', () => {
  it.each([
    ['carton', 3, undefined, 24, 72],
    ['carton', 3, undefined, 0, 3],
    ['piece', 7, undefined, 24, 7],
    ['kg', 1, 1250, 24, 1250],
  ] as const)('%s × %s (%s g, %s per carton) → %s', (unit, quantity, milli, perCarton, expected) => {
    expect(basePiecesFor(unit, quantity, milli, perCarton)).toBe(expected);
  });
});

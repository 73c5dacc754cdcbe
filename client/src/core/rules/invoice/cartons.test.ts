import { describe, expect, it } from 'vitest';
import { splitCartonsPieces } from './cartons';

describe('splitCartonsPieces', () => {
  it.each([
    [50, 24, { cartons: 2, pieces: 2, isNegative: false }],
    [48, 24, { cartons: 2, pieces: 0, isNegative: false }],
    [5, 24, { cartons: 0, pieces: 5, isNegative: false }],
    [-50, 24, { cartons: -2, pieces: -2, isNegative: true }],
    [-5, 24, { cartons: 0, pieces: -5, isNegative: true }],
    [7, 0, { cartons: 7, pieces: 0, isNegative: false }],
    [0, 24, { cartons: 0, pieces: 0, isNegative: false }],
    [Number.NaN, 24, { cartons: 0, pieces: 0, isNegative: false }],
  ])('%s pieces with %s per carton', (base, perCarton, expected) => {
    const result = splitCartonsPieces(base, perCarton);
    expect(result).toEqual(expected);
    expect(Object.is(result.cartons, -0) || Object.is(result.pieces, -0)).toBe(false);
  });
});

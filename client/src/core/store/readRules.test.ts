import { describe, expect, it } from 'vitest';
import {
  asRow,
  currency,
  firstPresent,
  flag,
  int,
  intNonNegativeOpt,
  lat,
  latOpt,
  lng,
  lngOpt,
  num,
  objectMembers,
  optional,
  rate,
  text,
  textOpt,
} from './readRules';

describe('reading rules', () => {
  it.each([
    [12, 12],
    [' 12.5 ', 12.5],
    ['', -1],
    ['   ', -1],
    ['abc', -1],
    [Number.NaN, -1],
    [Number.POSITIVE_INFINITY, -1],
    ['Infinity', -1],
    [true, -1],
    [null, -1],
  ])('num(%j) → %s', (value, expected) => {
    expect(num(value, -1)).toBe(expected);
  });

  it.each([
    [2.5, 3],
    [-2.5, -2],
    [-0.4, 0],
    ['11.5', 12],
    ['x', 0],
    [null, 0],
  ])('int(%j) → %s (halves upward)', (value, expected) => {
    expect(int(value)).toBe(expected);
  });

  it('never returns negative zero', () => {
    expect(Object.is(int(-0.2), 0)).toBe(true);
  });

  it.each([
    [0, 11500],
    ['0', 11500],
    [-5, 11500],
    [undefined, 11500],
    [null, 11500],
    ['abc', 11500],
    [0.4, 1],
    ['11500.6', 11501],
    [12000, 12000],
  ])('rate(%j) → %s', (value, expected) => {
    expect(rate(value)).toBe(expected);
  });

  it.each([
    ['USD', 'USD'],
    ['usd', 'SYP'],
    ['EUR', 'SYP'],
    [null, 'SYP'],
  ])('currency(%j) → %s', (value, expected) => {
    expect(currency(value)).toBe(expected);
  });

  it('text keeps empty strings, text? drops them', () => {
    expect(text('')).toBe('');
    expect(text(5)).toBe('');
    expect(text(undefined, 'fallback')).toBe('fallback');
    expect(textOpt('')).toBeUndefined();
    expect(textOpt(5)).toBeUndefined();
    expect(textOpt('a')).toBe('a');
  });

  it('flag takes only booleans', () => {
    expect(flag(false, true)).toBe(false);
    expect(flag('false', true)).toBe(true);
    expect(flag(1, false)).toBe(false);
  });

  it.each([
    [45, 45, 45, 45, 45],
    ['-33.5', -33.5, -33.5, -33.5, -33.5],
    [91, 0, 91, undefined, 91],
    [-181, 0, 0, undefined, undefined],
    [null, 0, 0, undefined, undefined],
    ['', 0, 0, undefined, undefined],
    ['north', 0, 0, undefined, undefined],
  ])('coordinates from %j: lat %s, lng %s, lat? %s, lng? %s', (value, la, ln, laOpt, lnOpt) => {
    expect(lat(value)).toBe(la);
    expect(lng(value)).toBe(ln);
    expect(latOpt(value)).toBe(laOpt);
    expect(lngOpt(value)).toBe(lnOpt);
  });

  it.each([
    [null, undefined],
    [undefined, undefined],
    [-1, undefined],
    ['abc', undefined],
    ['250', 250],
    [12.5, 13],
    [0, 0],
  ])('intNonNegativeOpt(%j) → %s', (value, expected) => {
    expect(intNonNegativeOpt(value)).toBe(expected);
  });

  it('reads anything that is not a plain object as an empty row', () => {
    expect(asRow(null)).toEqual({});
    expect(asRow([1, 2])).toEqual({});
    expect(asRow('row')).toEqual({});
    expect(asRow({ a: 1 })).toEqual({ a: 1 });
  });

  it('firstPresent skips missing, null and empty columns', () => {
    expect(firstPresent({ a: null, b: '', c: 0 }, 'a', 'b', 'c')).toBe(0);
    expect(firstPresent({}, 'a')).toBeUndefined();
  });

  it('objectMembers keeps only the objects of a list', () => {
    expect(objectMembers([{ a: 1 }, null, 3, [4], 'x', { b: 2 }])).toEqual([{ a: 1 }, { b: 2 }]);
    expect(objectMembers({ a: 1 })).toBeUndefined();
  });

  it('optional leaves the key out when there is no value', () => {
    expect({ ...optional('k', undefined) }).not.toHaveProperty('k');
    expect({ ...optional('k', 0) }).toEqual({ k: 0 });
  });
});

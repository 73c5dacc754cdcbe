import { describe, expect, it } from 'vitest';
import {
  pressWeightKey,
  typeWeightText,
  weightPresetsMilli,
  type WeightEntry,
  type WeightKey,
} from './weightEntry';

const pressAll = (start: WeightEntry, keys: WeightKey[]) => keys.reduce(pressWeightKey, start);
const opened = (text: string): WeightEntry => ({ text, fresh: true });
const typing = (text: string): WeightEntry => ({ text, fresh: false });

describe('pressWeightKey', () => {
  it.each<[string, WeightEntry, WeightKey[], string]>([
    ['a first digit replaces the opening text', opened('2.5'), ['7'], '7'],
    ['a first "." gives "0."', opened('2.5'), ['.'], '0.'],
    ['a first backspace empties', opened('2.5'), ['backspace'], ''],
    ['later keys append', opened('2.5'), ['1', '2', '.', '5'], '12.5'],
    ['a second "." is ignored', typing('1.5'), ['.', '2'], '1.52'],
    ['"." on an empty text gives "0."', typing(''), ['.'], '0.'],
    ['a digit after a lone 0 replaces it', typing('0'), ['4'], '4'],
    ['backspace drops the last character', typing('12.5'), ['backspace'], '12.'],
    ['clear empties', typing('12.5'), ['clear'], ''],
    ['a sixth integer digit is refused', typing('12345'), ['6'], '12345'],
    ['a fourth decimal is refused', typing('1.125'), ['7'], '1.125'],
  ])('%s', (_, start, keys, text) => {
    expect(pressAll(start, keys).text).toBe(text);
  });
});

describe('typeWeightText', () => {
  it.each([
    ['١٫٥', '1.5'],
    ['2،25', '2.25'],
    ['0,75', '0.75'],
    ['۳.۲', '3.2'],
  ])('reads %s as %s', (typed, text) => {
    expect(typeWeightText(typing(''), typed).text).toBe(text);
  });

  it.each(['1.2345', '123456', 'abc', '1-2'])('ignores %s', (typed) => {
    expect(typeWeightText(typing('3'), typed).text).toBe('3');
  });
});

describe('weightPresetsMilli', () => {
  it.each<[number, number[]]>([
    [0, [250, 500, 1000, 2000, 5000]],
    [1000, [1000, 250, 500, 2000, 5000]],
    [1500, [1500, 250, 500, 1000, 2000]],
  ])('package weight %i', (packageWeight, presets) => {
    expect(weightPresetsMilli(packageWeight)).toEqual(presets);
  });
});

import { describe, expect, it } from 'vitest';
import { parsePastedCoordinates } from './parsePastedCoordinates';

describe('parsePastedCoordinates', () => {
  it.each([
    ['a comma pair', '32.70891, 36.56954', { lat: 32.70891, lng: 36.56954 }],
    ['a pair without space', '32.70891,36.56954', { lat: 32.70891, lng: 36.56954 }],
    ['an Arabic comma', '32.70891 ، 36.56954', { lat: 32.70891, lng: 36.56954 }],
    ['white space only', '  32.70891\t36.56954  ', { lat: 32.70891, lng: 36.56954 }],
    ['Arabic-Indic digits', '٣٢.٧٠٨٩١, ٣٦.٥٦٩٥٤', { lat: 32.70891, lng: 36.56954 }],
    ['Extended Arabic-Indic digits', '۳۲.۷۰۸, ۳۶.۵۶۹', { lat: 32.708, lng: 36.569 }],
    ['negative values', '-33.865, -151.209', { lat: -33.865, lng: -151.209 }],
    ['a map link fragment', '!3d32.712345!4d36.571234', { lat: 32.712345, lng: 36.571234 }],
    [
      'a whole shared link',
      'https://maps.example/place/x/@32.7,36.5,17z/data=!3m1!4b1!3d32.712345!4d36.571234',
      { lat: 32.712345, lng: 36.571234 },
    ],
    ['a pair in brackets', '(32.70891, 36.56954)', { lat: 32.70891, lng: 36.56954 }],
  ])('reads %s', (_, text, expected) => {
    expect(parsePastedCoordinates(text)).toEqual(expected);
  });

  it.each([
    ['fewer than three decimals', '32.7, 36.5'],
    ['integers', '32, 36'],
    ['a latitude out of range', '95.123, 36.123'],
    ['a longitude out of range', '32.123, 181.123'],
    ['the null island', '0.000, 0.000'],
    ['a three-digit latitude', '132.7089, 36.5695'],
    ['a longitude with four integer digits', '32.7089, 1036.5695'],
    ['plain words', 'السويداء'],
    ['nothing', ''],
    ['no text', 42],
  ])('refuses %s', (_, text) => {
    expect(parsePastedCoordinates(text)).toBeNull();
  });
});

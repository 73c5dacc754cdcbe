import { describe, expect, it } from 'vitest';
import { nearestPlace } from './nearestPlace';
import { withSearchKeys, type Place } from './place';
import { searchPlaces } from './searchPlaces';
import { testGazetteer } from './testPlaces';

const places: Place[] = testGazetteer.map(withSearchKeys);
const names = (found: Place[]) => found.map((place) => place.nameAr);

describe('searchPlaces', () => {
  it('lists the city, then towns, then villages in Arabic order for an empty query', () => {
    expect(names(searchPlaces(places, '  '))).toEqual([
      'السويداء',
      'شهبا',
      'قنوات',
      'المزرعة',
      'أم الزيتون',
      'بريكة',
      'عرى',
    ]);
  });

  it.each([
    ['السويداء', 'السويداء'],
    ['سويدا', 'السويداء'],
    ['السويدا', 'السويداء'],
    ['شهبا', 'شهبا'],
    ['شهبه', 'شهبا'],
    ['مزرعه', 'المزرعة'],
    ['ام الزيتون', 'أم الزيتون'],
  ])('puts the exact name first for %s', (query, expected) => {
    expect(names(searchPlaces(places, query))[0]).toBe(expected);
  });

  it('ranks exact names, names starting with the query, names containing it, then the subdistrict', () => {
    const extra = [
      { nameAr: 'شهبا الجديدة', type: 'village', lat: 32.86, lon: 36.63 },
      { nameAr: 'تل شهبا', type: 'city', lat: 32.87, lon: 36.64 },
    ].map(withSearchKeys);
    expect(names(searchPlaces([...extra, ...places], 'شهبا'))).toEqual([
      'شهبا',
      'شهبا الجديدة',
      'تل شهبا',
      'أم الزيتون',
      'بريكة',
    ]);
  });

  it('finds places by their English name from two letters on', () => {
    expect(names(searchPlaces(places, 'qa'))).toEqual(['قنوات']);
    expect(names(searchPlaces(places, 'QANAWAT'))).toEqual(['قنوات']);
    expect(searchPlaces(places, 'q')).toEqual([]);
  });

  it('falls back to places of a matching subdistrict, then of a matching district', () => {
    const found = searchPlaces(places, 'منطقة شهبا');
    expect(names(found)).toEqual(['شهبا', 'أم الزيتون', 'بريكة']);
    const bySubdistrict = searchPlaces(places, 'مركز السويداء');
    expect(names(bySubdistrict)).toEqual(['السويداء', 'قنوات', 'عرى']);
  });

  it('leaves out places that match nothing', () => {
    expect(searchPlaces(places, 'دمشق')).toEqual([]);
  });

  it.each([
    [[], 'شهبا', 8],
    [places, 'شهبا', 0],
    [places, '', -1],
  ])('answers nothing without places or with a limit below 1', (list, query, limit) => {
    expect(searchPlaces(list, query, limit)).toEqual([]);
  });

  it('keeps to the limit', () => {
    expect(searchPlaces(places, '', 3)).toHaveLength(3);
    expect(searchPlaces(places, 'منطقة السويداء', 2)).toHaveLength(2);
  });
});

describe('nearestPlace', () => {
  it('finds the nearest place with its distance in metres', () => {
    const found = nearestPlace(places, 32.7089, 36.5722);
    expect(found?.place.nameAr).toBe('السويداء');
    // 0.0027° of longitude at this latitude is about 253 m.
    expect(found?.distanceM).toBeGreaterThan(240);
    expect(found?.distanceM).toBeLessThan(265);
  });

  it('skips places without a valid position and prefers the earlier place on a tie', () => {
    const twins = [
      { nameAr: 'صفر', lat: 0, lon: 0 },
      { nameAr: 'الأولى', lat: 32.8, lon: 36.6 },
      { nameAr: 'الثانية', lat: 32.8, lon: 36.6 },
    ].map(withSearchKeys);
    expect(nearestPlace(twins, 0.0001, 0.0001)?.place.nameAr).toBe('الأولى');
  });

  it.each([
    [places, 0, 0],
    [places, Number.NaN, 36.5],
    [[], 32.7, 36.5],
  ])('answers none for an empty list or an invalid position', (list, lat, lng) => {
    expect(nearestPlace(list, lat, lng)).toBeNull();
  });
});

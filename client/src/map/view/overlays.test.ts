import { describe, expect, it } from 'vitest';
import {
  accuracyCircle,
  accuracyRadiusM,
  driverFeatures,
  ghostLine,
  lineFeatures,
  shopFeatures,
  shortShopName,
  shouldCluster,
  type MapShop,
} from './overlays';

const shop = (overrides: Partial<MapShop> = {}): MapShop => ({
  id: 's1',
  name: 'بقالية الأمل',
  lat: 32.7,
  lng: 36.56,
  ...overrides,
});

describe('shop points', () => {
  it.each([
    [22, 22, false],
    [23, 22, true],
    [40, 22, true],
  ])('a name of %i characters shows %i characters, ellipsis %s', (length, shown, ellipsis) => {
    const name = 'م'.repeat(length);
    const label = shortShopName(name);
    expect(Array.from(label)).toHaveLength(shown);
    expect(label.endsWith('…')).toBe(ellipsis);
    if (ellipsis) expect(label.slice(0, 21)).toBe(name.slice(0, 21));
  });

  it.each([
    ['active', undefined, '#F5B800'],
    ['done', undefined, '#0D7C66'],
    ['no_sale', undefined, '#D97706'],
    ['unassigned', undefined, '#64748B'],
    ['visited', undefined, '#0F172A'],
    [undefined, undefined, '#0F172A'],
    ['active', '#475569', '#475569'],
  ])('status %s with colour %s is drawn %s', (status, color, expected) => {
    const [feature] = shopFeatures([
      shop({ ...(status ? { status } : {}), ...(color ? { color } : {}) }),
    ]).features;
    expect(feature?.properties.color).toBe(expected);
  });

  it('carries the order number, the selection and [longitude, latitude], and skips shops without a place', () => {
    const { features } = shopFeatures(
      [
        shop({ id: 'a', orderNumber: 3 }),
        shop({ id: 'b', lat: 0, lng: 0 }),
        shop({ id: 'c', lat: Number.NaN }),
        shop({ id: 'd', lat: 95 }),
        shop({ id: 'e' }),
      ],
      'e',
    );
    expect(features.map((feature) => feature.properties)).toMatchObject([
      { id: 'a', orderText: '3', selected: 0 },
      { id: 'e', orderText: '', selected: 1 },
    ]);
    expect(features[0]?.geometry.coordinates).toEqual([36.56, 32.7]);
  });

  it.each([
    [35, false],
    [36, true],
  ])('%i shops cluster: %s', (count, clustered) => expect(shouldCluster(count)).toBe(clustered));
});

describe('driver points', () => {
  it('labels an offline driver with its own text or "غير متصل" and greys it', () => {
    const { features } = driverFeatures([
      { id: 'd1', name: 'سامر', lat: 32.7, lng: 36.5, isOnline: true },
      { id: 'd2', name: 'وسيم', lat: 32.7, lng: 36.5, isOnline: false },
      { id: 'd3', name: 'رامي', lat: 32.7, lng: 36.5, isOnline: false, offlineLabel: 'منذ ٥ د' },
    ]);
    expect(features.map((feature) => [feature.properties.label, feature.properties.color])).toEqual([
      ['سامر', '#0D7C66'],
      ['وسيم (غير متصل)', '#64748B'],
      ['رامي (منذ ٥ د)', '#64748B'],
    ]);
  });
});

describe('lines', () => {
  it('keeps the valid points and needs two of them', () => {
    expect(
      lineFeatures([
        [32.7, 36.5],
        [0, 0],
        [32.71, 36.51],
      ]).features[0]?.geometry.coordinates,
    ).toEqual([
      [36.5, 32.7],
      [36.51, 32.71],
    ]);
    expect(lineFeatures([[32.7, 36.5]]).features).toEqual([]);
    expect(lineFeatures(undefined).features).toEqual([]);
    expect(ghostLine({ lat: 32.7, lng: 36.5 }, null).features).toEqual([]);
    expect(ghostLine({ lat: 32.7, lng: 36.5 }, { lat: 32.701, lng: 36.5 }).features).toHaveLength(1);
  });
});

describe('the accuracy circle', () => {
  it.each([
    [5000, 2500],
    [2500, 2500],
    [3, 8],
    [undefined, 20],
    [null, 20],
    [Number.NaN, 20],
    [120, 120],
  ])('an accuracy of %s m draws %i m', (accuracy, radius) => expect(accuracyRadiusM(accuracy)).toBe(radius));

  it('is a closed ring of 41 points at the radius', () => {
    const [feature] = accuracyCircle({ lat: 32.7, lng: 36.5, accuracyM: 5000 }).features;
    const ring = feature?.geometry.coordinates[0] ?? [];
    expect(ring).toHaveLength(41);
    expect(ring[40]?.[0]).toBeCloseTo(ring[0]?.[0] ?? 0, 10);
    const north = ring[10]!;
    expect((north[1]! - 32.7) * 111_320).toBeCloseTo(2500, 3);
    const east = ring[0]!;
    expect((east[0]! - 36.5) * 111_320 * Math.cos((32.7 * Math.PI) / 180)).toBeCloseTo(2500, 3);
  });

  it('draws nothing without a valid position', () => {
    expect(accuracyCircle(null).features).toEqual([]);
    expect(accuracyCircle({ lat: 0, lng: 0 }).features).toEqual([]);
  });
});

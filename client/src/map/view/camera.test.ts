import { describe, expect, it } from 'vitest';
import { centerPinInset, centerPinPoint, shopFrame, startCamera, zoomForFix } from './camera';
import { tapTarget, type TappedFeature } from './tapTarget';

const ZERO_CENTRE = { lat: 32.7089, lng: 36.5695 };

describe('startCamera', () => {
  const user = { lat: 32.75, lng: 36.6, accuracyM: 30 };
  it.each([
    [
      'the previous camera of a reloaded map',
      {
        previous: { center: { lat: 32.6, lng: 36.7 }, zoom: 13.2 },
        initialCenter: { lat: 32.9, lng: 36.8 },
        user,
      },
      false,
      { center: { lat: 32.6, lng: 36.7 }, zoom: 13.2, frameShops: false },
    ],
    [
      'the initial centre at its zoom',
      { previous: null, initialCenter: { lat: 32.9, lng: 36.8, zoom: 12 }, user },
      false,
      { center: { lat: 32.9, lng: 36.8 }, zoom: 12, frameShops: false },
    ],
    [
      'the initial centre at 16 without a zoom',
      { previous: null, initialCenter: { lat: 32.9, lng: 36.8 }, user },
      false,
      { center: { lat: 32.9, lng: 36.8 }, zoom: 16, frameShops: false },
    ],
    [
      'a fine user fix at 15.5, framing the shops',
      { previous: null, initialCenter: { lat: 0, lng: 0 }, user },
      false,
      { center: { lat: 32.75, lng: 36.6 }, zoom: 15.5, frameShops: true },
    ],
    [
      'a normal user fix at 14.8',
      { previous: null, user: { ...user, accuracyM: 100 } },
      false,
      { zoom: 14.8 },
    ],
    ['a fix of 500 m at 14', { previous: null, user: { ...user, accuracyM: 500 } }, false, { zoom: 14 }],
    [
      'the region for a coarse network fix',
      { previous: null, user: { ...user, accuracyM: 5000 } },
      false,
      { center: ZERO_CENTRE, zoom: 11.8, frameShops: true },
    ],
    [
      'the region in centre-pin mode, without framing',
      { previous: null, user: null },
      true,
      { center: ZERO_CENTRE, zoom: 11.8, frameShops: false },
    ],
  ])('starts at %s', (_name, input, pinMode, expected) => {
    expect(startCamera(input, pinMode)).toMatchObject(expected);
  });
});

describe('shopFrame', () => {
  it('frames two or more shops by their bounds, one by its place, none not at all', () => {
    expect(
      shopFrame([
        { lat: 32.7, lng: 36.5 },
        { lat: 0, lng: 0 },
        { lat: 32.9, lng: 36.4 },
      ]),
    ).toEqual({ kind: 'bounds', south: 32.7, west: 36.4, north: 32.9, east: 36.5 });
    expect(shopFrame([{ lat: 32.7, lng: 36.5 }])).toEqual({
      kind: 'point',
      center: { lat: 32.7, lng: 36.5 },
    });
    expect(shopFrame([{ lat: 0, lng: 0 }])).toEqual({ kind: 'none' });
  });
});

describe('the centre pin', () => {
  it.each([
    [500, 640, 288, 176],
    [100, 640, 100, 270],
    [0, 640, 0, 320],
    [-5, 640, 0, 320],
    [500, 0, 288, 0],
    [200.4, 800, 200, 300],
  ])(
    'an inset of %s on a map %i px high keeps %i px free; the pin sits %s px down',
    (inset, height, kept, top) => {
      const free = centerPinInset(inset, height);
      expect(free).toBe(kept);
      if (height > 0) expect(centerPinPoint(390, height, free)).toEqual({ x: 195, y: top });
    },
  );

  it('zooms to a fix at least as far as its accuracy allows, within the cap', () => {
    expect(zoomForFix(20, 12, 16.5, 15.5)).toBe(16.5);
    expect(zoomForFix(20, 17, 16.5, 15.5)).toBe(17);
    expect(zoomForFix(20, 18, 16.8, 15.5, 17.5)).toBe(17.5);
    expect(zoomForFix(5000, 11, 16.8, 15.5)).toBe(15.5);
  });
});

describe('tapTarget', () => {
  const feature = (layer: string, id: string, coordinates?: number[]): TappedFeature => ({
    layer: { id: layer },
    properties: { id },
    ...(coordinates ? { geometry: { type: 'Point', coordinates } } : {}),
  });
  it.each([
    [
      'a driver above a shop',
      [feature('zv-shop-circles', 's1'), feature('zv-driver-circles', 'd1')],
      { kind: 'driver', id: 'd1' },
    ],
    [
      'a cluster above a shop label',
      [feature('zv-shop-labels', 's1'), feature('zv-shop-clusters', '', [36.5, 32.7])],
      { kind: 'cluster', lng: 36.5, lat: 32.7 },
    ],
    ['a shop label', [feature('zv-shop-labels', 's2')], { kind: 'shop', id: 's2' }],
    ['a shop circle', [feature('zv-shop-circles', 's3')], { kind: 'shop', id: 's3' }],
    ['nothing', [], null],
  ])('picks %s', (_name, features, expected) => expect(tapTarget(features)).toEqual(expected));
});

import { describe, expect, it } from 'vitest';
import { initialLocationSnapshot, type LocationSnapshot } from '../../core/location';
import { withSearchKeys, type Place } from '../search';
import {
  accuracyChip,
  isDefaultCentre,
  pickerNotice,
  pickerStart,
  pickerSuggestions,
  pickerTitle,
  placeLabel,
  placeLabelText,
  round6,
  type PickerShop,
} from './pickerRules';

const live = (overrides: Partial<LocationSnapshot> = {}): LocationSnapshot => ({
  ...initialLocationSnapshot,
  ...overrides,
});
const fix = (lat: number, lng: number, accuracyM: number) =>
  live({ lat, lng, accuracyM, hasCoordinates: true, updatedAtMs: 1, isCoarseIpFix: accuracyM > 2000 });

const METRES_PER_DEGREE_LAT = 111_195;
const VILLAGE: Place = withSearchKeys({
  nameAr: 'عريقة',
  subdistrict: 'المزرعة',
  type: 'village',
  lat: 32.9,
  lon: 36.4,
});
const north = (metres: number) => ({ lat: VILLAGE.lat + metres / METRES_PER_DEGREE_LAT, lng: VILLAGE.lon });

describe('pickerStart', () => {
  const saved = { lat: 32.75, lng: 36.61 };
  const region = { lat: 32.7089, lng: 36.5695 };
  it.each([
    [
      'pick_only',
      { ...region, name: 'بقالية' },
      fix(32.8, 36.7, 10),
      { center: region, zoom: 16.5, gpsAccuracyM: null },
    ],
    ['pick_only', region, fix(32.8, 36.7, 10), { center: region, zoom: 16.5 }],
    ['driver_request', { ...saved, area: 'شهبا' }, fix(32.8, 36.7, 10), { center: saved, zoom: 16.5 }],
    ['driver_request', saved, live(), { center: saved, zoom: 16.5, askForFix: false }],
    [
      'driver_request',
      region,
      fix(32.8, 36.7, 30),
      { center: { lat: 32.8, lng: 36.7 }, zoom: 16.5, gpsAccuracyM: 30 },
    ],
    ['manager_create', undefined, fix(32.8, 36.7, 100), { zoom: 15.5, gpsAccuracyM: 100 }],
    ['manager_create', undefined, fix(32.8, 36.7, 400), { zoom: 14 }],
    ['driver_request', region, live(), { center: region, zoom: 12.2, askForFix: true }],
    ['driver_request', undefined, fix(32.8, 36.7, 5000), { center: region, zoom: 12.2, askForFix: true }],
  ] as const)('%s from %j with %j starts at %j', (mode, initial, position, expected) => {
    expect(pickerStart(mode, initial, position)).toMatchObject(expected);
  });

  it('knows the region centre to a ten-thousandth of a degree', () => {
    expect(isDefaultCentre({ lat: 32.70895, lng: 36.56945 })).toBe(true);
    expect(isDefaultCentre({ lat: 32.7091, lng: 36.5695 })).toBe(false);
  });
});

describe('placeLabel', () => {
  it.each([
    [300, 'داخل عريقة'],
    [450, 'داخل عريقة'],
    [700, 'قرب عريقة (700 م)'],
    [1500, 'قرب عريقة (1.5 كم)'],
    [12_340, 'قرب عريقة (12.3 كم)'],
  ])('a pin %i m from the village reads %s', (metres, text) => {
    expect(placeLabelText(placeLabel([VILLAGE], north(metres)))).toBe(text);
  });

  it('falls back to the initial area, then to the governorate', () => {
    expect(placeLabel([], north(10), ' شهبا ')).toEqual({ kind: 'area', name: 'شهبا' });
    expect(placeLabel([], north(10))).toEqual({ kind: 'area', name: 'السويداء' });
  });
});

describe('pickerNotice', () => {
  const shops: PickerShop[] = [
    { id: 'a', name: 'بقالية الأمل', lat: north(30).lat, lng: VILLAGE.lon, isActive: true },
    { id: 'b', name: 'محل مغلق', lat: north(5).lat, lng: VILLAGE.lon, isActive: false },
  ];
  const pin = north(0);
  it.each([
    ['a GPS error first', { gpsError: 'خطأ', attachedAccuracyM: 80, adjusted: false }, 'gps'],
    ['the weak-fix hint above 35 m', { gpsError: null, attachedAccuracyM: 36, adjusted: false }, 'weak'],
    ['the duplicate once adjusted', { gpsError: null, attachedAccuracyM: 80, adjusted: true }, 'duplicate'],
    [
      'the duplicate with a fine fix',
      { gpsError: null, attachedAccuracyM: 35, adjusted: false },
      'duplicate',
    ],
  ])('shows %s', (_name, state, kind) => {
    expect(pickerNotice({ ...state, pin, shops })?.kind).toBe(kind);
  });

  it('names the nearest active shop within 50 m, leaving out the shop being moved', () => {
    const input = { gpsError: null, attachedAccuracyM: null, adjusted: false, pin, shops };
    expect(pickerNotice(input)?.text).toBe('تنبيه: يوجد محل مسجّل قريب جداً («بقالية الأمل» على بعد 30 م).');
    expect(pickerNotice({ ...input, excludeId: 'a' })).toBeNull();
    expect(pickerNotice({ ...input, pin: north(90) })).toBeNull();
  });
});

describe('accuracyChip', () => {
  it.each([
    [20, live(), 'دقيق'],
    [35, live(), 'دقيق'],
    [36, live(), 'تقريبي'],
    [null, fix(32.8, 36.7, 12), 'دقيق'],
    [null, fix(32.8, 36.7, 5000), null],
    [null, live(), null],
  ])('attached %s with %j shows %s', (attached, position, chip) => {
    expect(accuracyChip(attached, position)).toBe(chip);
  });
});

describe('pickerSuggestions', () => {
  const shops: PickerShop[] = [
    { id: 'a', name: 'بقالية الأمل', area: 'عريقة', lat: 32.9, lng: 36.4 },
    { id: 'b', name: 'أمل الخير', area: 'شهبا', lat: 0, lng: 0 },
    { id: 'c', name: 'محل الامل', area: 'قنوات', lat: 32.8, lng: 36.6, isActive: false },
  ];
  it('offers the coordinates, the villages and the active placed shops', () => {
    expect(pickerSuggestions('32.70891, 36.56954', [VILLAGE], shops).coordinates).toEqual({
      lat: 32.70891,
      lng: 36.56954,
    });
    expect(pickerSuggestions('32.7, 36.5', [VILLAGE], shops).coordinates).toBeNull();
    const byName = pickerSuggestions('الأمل', [VILLAGE], shops);
    expect(byName.shops.map((shop) => shop.id)).toEqual(['a']);
    expect(pickerSuggestions('عريقه', [VILLAGE], shops).villages.map((place) => place.nameAr)).toEqual([
      'عريقة',
    ]);
    expect(pickerSuggestions('عريقة', [VILLAGE], shops).shops.map((shop) => shop.id)).toEqual(['a']);
  });
});

describe('pickerTitle and rounding', () => {
  it.each([
    ['pick_only', undefined, 'بقالية الأمل', 'تعديل موقع «بقالية الأمل»'],
    ['pick_only', undefined, undefined, 'تحديد موقع المحل'],
    ['driver_request', undefined, 'x', 'إضافة محل جديد'],
    ['manager_create', 'عنوان', 'x', 'عنوان'],
  ] as const)('%s with title %s and name %s reads %s', (mode, title, name, text) => {
    expect(pickerTitle(mode, title, name)).toBe(text);
  });
  it('rounds to six decimals', () => expect(round6(32.708912345)).toBe(32.708912));
});

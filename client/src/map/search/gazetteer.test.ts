import { readFileSync } from 'node:fs';
import { describe, expect, it, vi } from 'vitest';
import { GAZETTEER_PATH, createGazetteerLoader, readGazetteer } from './gazetteer';
import { testGazetteer } from './testPlaces';

function answer(status: number, body: unknown) {
  return { ok: status >= 200 && status < 300, status, json: () => Promise.resolve(body) };
}

describe('readGazetteer', () => {
  it.each([
    ['not an array', { places: [] }, 'empty_gazetteer'],
    ['an empty array', [], 'empty_gazetteer'],
    [
      'only invalid entries',
      [null, 'x', [1], { nameAr: 5, lat: 1, lon: 1 }, { nameAr: 'صفر', lat: 0, lon: 0 }],
      'no_valid_places',
    ],
  ])('refuses %s', (_, data, reason) => {
    expect(readGazetteer(data)).toEqual({ ok: false, reason });
  });

  it('keeps the valid entries with their search keys and drops the rest', () => {
    const reading = readGazetteer([
      { nameAr: 'شهبا', nameEn: ' Shahba ', type: 'town', lat: 32.85, lon: 36.62, district: 'منطقة شهبا' },
      { nameAr: 'بلا موقع', lat: Number.NaN, lon: 36.6 },
      { nameAr: 'نص', lat: '32.1', lon: 36.6 },
      { nameAr: 'خط الاستواء', lat: 0, lon: 36.6, type: 7 },
    ]);
    if (!reading.ok) throw new Error(reading.reason);
    expect(reading.places.map((place) => place.nameAr)).toEqual(['شهبا', 'خط الاستواء']);
    const [shahba, equator] = reading.places;
    expect(shahba?.search).toMatchObject({ arNorm: 'شهبا', enLower: 'shahba', typeRank: 1 });
    expect(shahba?.search.distForms).toContain('منطقه شهبا');
    expect(equator).not.toHaveProperty('type');
    expect(equator?.search.typeRank).toBe(3);
  });

  it('accepts the list shipped with the client', () => {
    const file = new URL('../../../public/map/as_suwayda_gazetteer.json', import.meta.url);
    const data: unknown = JSON.parse(readFileSync(file, 'utf8'));
    const reading = readGazetteer(data);
    if (!reading.ok) throw new Error(reading.reason);
    expect(reading.places).toHaveLength((data as unknown[]).length);
    expect(reading.places[0]).toMatchObject({ nameAr: 'السويداء', type: 'city', lat: 32.7089, lon: 36.5695 });
    for (const place of reading.places) {
      expect(['city', 'town', 'village']).toContain(place.type);
      // Inside the served region around As-Suwayda.
      expect(place.lat).toBeGreaterThan(32.2);
      expect(place.lat).toBeLessThan(33.2);
      expect(place.lon).toBeGreaterThan(36.2);
      expect(place.lon).toBeLessThan(37.1);
    }
  });
});

describe('createGazetteerLoader', () => {
  it('fetches the place list once and then answers from memory', async () => {
    const fetchFile = vi.fn(() => Promise.resolve(answer(200, testGazetteer)));
    const load = createGazetteerLoader(fetchFile);
    const [first, second] = await Promise.all([load(), load()]);
    const third = await load();
    expect(fetchFile).toHaveBeenCalledTimes(1);
    expect(fetchFile).toHaveBeenCalledWith(GAZETTEER_PATH);
    expect(first).toHaveLength(testGazetteer.length);
    expect(second).toBe(first);
    expect(third).toBe(first);
  });

  it.each([
    ['a failed answer', () => Promise.resolve(answer(404, testGazetteer))],
    ['an empty list', () => Promise.resolve(answer(200, []))],
    ['a list without valid places', () => Promise.resolve(answer(200, [{ nameAr: 'x', lat: 0, lon: 0 }]))],
    [
      'a broken body',
      () => Promise.resolve({ ...answer(200, null), json: () => Promise.reject(new Error('x')) }),
    ],
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch'))],
  ])('answers an empty list after %s and tries again on the next call', async (_, failing) => {
    const fetchFile = vi
      .fn<() => Promise<ReturnType<typeof answer>>>()
      .mockImplementationOnce(failing)
      .mockResolvedValue(answer(200, testGazetteer));
    const load = createGazetteerLoader(fetchFile);
    await expect(load()).resolves.toEqual([]);
    await expect(load()).resolves.toHaveLength(testGazetteer.length);
    expect(fetchFile).toHaveBeenCalledTimes(2);
  });
});

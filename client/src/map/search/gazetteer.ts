// The region's place list, fetched once per page and kept in memory; a missing or broken file
// leaves every place search empty instead of failing the screen.
import { withSearchKeys, type GazetteerEntry, type Place } from './place';

export const GAZETTEER_PATH = '/map/as_suwayda_gazetteer.json';

export type GazetteerReading = { ok: true; places: Place[] } | { ok: false; reason: string };

type Fetch = (input: string) => Promise<Pick<Response, 'ok' | 'status' | 'json'>>;

function optionalText<K extends string>(key: K, value: unknown): Partial<Record<K, string>> {
  return typeof value === 'string' ? ({ [key]: value } as Record<K, string>) : {};
}

function entryOf(value: unknown): GazetteerEntry | undefined {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return undefined;
  const row = value as Record<string, unknown>;
  const { nameAr, lat, lon } = row;
  if (typeof nameAr !== 'string' || typeof lat !== 'number' || typeof lon !== 'number') return undefined;
  if (!Number.isFinite(lat) || !Number.isFinite(lon) || (lat === 0 && lon === 0)) return undefined;
  return {
    nameAr,
    ...optionalText('nameEn', row.nameEn),
    ...optionalText('district', row.district),
    ...optionalText('subdistrict', row.subdistrict),
    ...optionalText('type', row.type),
    lat,
    lon,
  };
}

/** The valid places of a parsed gazetteer file, with their search keys. */
export function readGazetteer(data: unknown): GazetteerReading {
  if (!Array.isArray(data) || data.length === 0) return { ok: false, reason: 'empty_gazetteer' };
  const entries = data.map(entryOf).filter((entry) => entry !== undefined);
  if (entries.length === 0) return { ok: false, reason: 'no_valid_places' };
  return { ok: true, places: entries.map(withSearchKeys) };
}

/** A loader with its own cache; concurrent callers share one request, a failure is retried later. */
export function createGazetteerLoader(fetchFile: Fetch): () => Promise<Place[]> {
  let cached: Place[] = [];
  let pending: Promise<Place[]> | undefined;

  async function fetchPlaces(): Promise<Place[]> {
    const response = await fetchFile(GAZETTEER_PATH);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    const reading = readGazetteer(await response.json());
    if (!reading.ok) throw new Error(reading.reason);
    return reading.places;
  }

  return async () => {
    if (cached.length > 0) return cached;
    pending ??= fetchPlaces().then(
      (places) => {
        cached = places;
        pending = undefined;
        return places;
      },
      () => {
        pending = undefined;
        return [];
      },
    );
    return pending;
  };
}

export const loadGazetteer = createGazetteerLoader((input) => fetch(input));

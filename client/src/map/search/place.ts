// A place of the region's gazetteer, with the search keys computed once when the list is loaded.
import { nameForms } from './nameForms';
import { normalizeSearchText } from './normalizeSearchText';

export interface GazetteerEntry {
  nameAr: string;
  nameEn?: string;
  district?: string;
  subdistrict?: string;
  /** "city", "town" or "village". */
  type?: string;
  lat: number;
  lon: number;
}

export interface PlaceSearchKeys {
  arNorm: string;
  arForms: string[];
  enLower: string;
  subForms: string[];
  distForms: string[];
  /** city 0, town 1, village 2, anything else 3. */
  typeRank: number;
}

export interface Place extends GazetteerEntry {
  readonly search: PlaceSearchKeys;
}

const TYPE_RANKS: Readonly<Record<string, number>> = { city: 0, town: 1, village: 2 };

export function typeRankOf(type: unknown): number {
  return typeof type === 'string' ? (TYPE_RANKS[type] ?? 3) : 3;
}

export function withSearchKeys(entry: GazetteerEntry): Place {
  return {
    ...entry,
    search: {
      arNorm: normalizeSearchText(entry.nameAr),
      arForms: nameForms(entry.nameAr),
      enLower: (entry.nameEn ?? '').toLowerCase().trim(),
      subForms: nameForms(entry.subdistrict),
      distForms: nameForms(entry.district),
      typeRank: typeRankOf(entry.type),
    },
  };
}

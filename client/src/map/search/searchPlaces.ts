// Ranked place search: exact names first, then names starting with the query, names containing
// it, and last the places whose subdistrict or district matches.
import { nameForms } from './nameForms';
import { normalizeSearchText } from './normalizeSearchText';
import type { Place } from './place';

const arabicOrder = new Intl.Collator('ar');

function byTypeThenName(a: Place, b: Place): number {
  return a.search.typeRank - b.search.typeRank || arabicOrder.compare(a.nameAr, b.nameAr);
}

type TextTest = (text: string, part: string) => boolean;
const startsWith: TextTest = (text, part) => text.startsWith(part);
const contains: TextTest = (text, part) => text.includes(part);

function scoreOf(place: Place, query: string, forms: string[], lower: string): number | undefined {
  const keys = place.search;
  const longForms = forms.filter((form) => form.length >= 2);
  const anyForm = (candidates: string[], test: TextTest) =>
    candidates.some((candidate) => longForms.some((form) => test(candidate, form)));
  const nameScore = (test: TextTest) =>
    test(keys.arNorm, query) ||
    anyForm(keys.arForms, test) ||
    (lower.length >= 2 && test(keys.enLower, lower));

  if (keys.arNorm === query || keys.arForms.some((form) => forms.includes(form))) return 0;
  if (nameScore(startsWith)) return 1;
  if (nameScore(contains)) return 2;
  if (anyForm(keys.subForms, contains)) return 3;
  if (anyForm(keys.distForms, contains)) return 4;
  return undefined;
}

export function searchPlaces(places: readonly Place[], query: unknown, limit = 8): Place[] {
  if (places.length === 0 || !(limit > 0)) return [];
  const normal = normalizeSearchText(query);
  if (normal === '') return [...places].sort(byTypeThenName).slice(0, limit);
  const forms = nameForms(query);
  const lower = typeof query === 'string' ? query.toLowerCase().trim() : '';
  return places
    .map((place) => ({ place, score: scoreOf(place, normal, forms, lower) }))
    .filter((entry): entry is { place: Place; score: number } => entry.score !== undefined)
    .sort((a, b) => a.score - b.score || byTypeThenName(a.place, b.place))
    .map((entry) => entry.place)
    .slice(0, limit);
}

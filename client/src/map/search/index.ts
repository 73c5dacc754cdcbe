// Arabic- and phone-aware text search for every search box, and the region's place list.
export { normalizeSearchText } from './normalizeSearchText';
export { matchesSearchQuery, queryMatcher, toMatchForm } from './matchesSearchQuery';
export { nameForms } from './nameForms';
export { withinOneEdit } from './withinOneEdit';
export {
  createGazetteerLoader,
  GAZETTEER_PATH,
  loadGazetteer,
  readGazetteer,
  type GazetteerReading,
} from './gazetteer';
export { typeRankOf, withSearchKeys, type GazetteerEntry, type Place, type PlaceSearchKeys } from './place';
export { searchPlaces } from './searchPlaces';
export { nearestPlace } from './nearestPlace';

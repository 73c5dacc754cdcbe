// The base map over the offline archive: one vector source, the land, water, roads and labels of
// the Shortbread schema, in two modes (basic leaves out the fine detail) and two colour themes.
import type { ExpressionSpecification, LayerSpecification, StyleSpecification } from 'maplibre-gl';
import { SUWAYDA_PMTILES_URL } from '../runtime/mapAssets';

export type MapStyleMode = 'basic' | 'detailed';
/** "dark", or anything else for the light theme. */
export type MapTheme = string;

const SOURCE = 'suwayda';

/** Linear over zoom through the given (zoom, value) stops. */
export function byZoom(...stops: [number, number][]): ExpressionSpecification {
  return ['interpolate', ['linear'], ['zoom'], ...stops.flat()] as ExpressionSpecification;
}

const kindIn = (kinds: readonly string[]): ExpressionSpecification => [
  'in',
  ['get', 'kind'],
  ['literal', kinds],
];
const hasName: ExpressionSpecification = ['any', ['has', 'name:ar'], ['has', 'name']];

/** The feature's Arabic name when it has one, else its name, else nothing. */
export const LABEL_TEXT: ExpressionSpecification = [
  'let',
  'ar',
  ['to-string', ['coalesce', ['get', 'name:ar'], '']],
  ['case', ['!=', ['var', 'ar'], ''], ['var', 'ar'], ['to-string', ['coalesce', ['get', 'name'], '']]],
];

const RESIDENTIAL = ['residential', 'commercial', 'industrial', 'retail'];
const NATURE = ['forest', 'park', 'meadow', 'grass', 'orchard', 'vineyard', 'farmland', 'scrub'];
const TRACKS = ['track', 'path', 'footway'];
const MINOR = ['residential', 'unclassified', 'service', 'living_street', 'pedestrian'];
const TERTIARY = ['tertiary', 'tertiary_link', 'secondary', 'secondary_link'];
const PRIMARY = ['primary', 'primary_link', 'trunk', 'trunk_link', 'motorway', 'motorway_link'];
const VILLAGES = ['village', 'hamlet', 'suburb', 'quarter', 'neighbourhood', 'locality'];
const TOWNS = ['town', 'city'];

const ROUND = { 'line-cap': 'round', 'line-join': 'round' } as const;

/** The colours of the base map: [light, dark]. */
export const BASE_COLOURS = {
  background: ['#EEF2F0', '#0B1219'],
  residential: ['#E3EAF0', '#131D29'],
  nature: ['#DCECE0', '#0F241E'],
  water: ['#B3D9F2', '#122E46'],
  waterLines: ['#85C0E5', '#1E4668'],
  buildings: ['#D6DFE8', '#1B2838'],
  buildingOutline: ['#B8C6D4', '#2B3E55'],
  boundaries: ['#8A9BB0', '#3B4E66'],
  tracks: ['#B8C5D3', '#2E4057'],
  minorCasing: ['#AEBCCE', '#0D1520'],
  minor: ['#FFFFFF', '#384D66'],
  tertiaryCasing: ['#8FA3B8', '#122030'],
  tertiary: ['#FEF3C7', '#4E6A8A'],
  primaryCasing: ['#B45309', '#784A0C'],
  primary: ['#F59E0B', '#E09A25'],
  streetLabel: ['#1E293B', '#E2E8F0'],
  poiLabel: ['#0D7C66', '#34D399'],
  villageLabel: ['#1E293B', '#E2E8F0'],
  townLabel: ['#0F172A', '#F8FAFC'],
  halo: ['#FFFFFF', '#0B1219'],
} as const;

export function buildMapStyle(mode: MapStyleMode, theme: MapTheme, origin: string): StyleSpecification {
  const detailed = mode === 'detailed';
  const dark = theme === 'dark';
  const colour = (name: keyof typeof BASE_COLOURS) => BASE_COLOURS[name][dark ? 1 : 0];
  const halo = colour('halo');

  const layers: (LayerSpecification | null)[] = [
    { id: 'background', type: 'background', paint: { 'background-color': colour('background') } },
    {
      id: 'land-residential',
      type: 'fill',
      source: SOURCE,
      'source-layer': 'land',
      filter: kindIn(RESIDENTIAL),
      paint: { 'fill-color': colour('residential'), 'fill-opacity': detailed ? 0.92 : 0.7 },
    },
    {
      id: 'land-nature',
      type: 'fill',
      source: SOURCE,
      'source-layer': 'land',
      filter: kindIn(NATURE),
      paint: { 'fill-color': colour('nature'), 'fill-opacity': detailed ? 0.8 : 0.58 },
    },
    {
      id: 'water-polygons',
      type: 'fill',
      source: SOURCE,
      'source-layer': 'water_polygons',
      paint: { 'fill-color': colour('water') },
    },
    detailed
      ? {
          id: 'water-lines',
          type: 'line',
          source: SOURCE,
          'source-layer': 'water_lines',
          paint: { 'line-color': colour('waterLines'), 'line-width': byZoom([9, 0.9], [14, 2.3]) },
        }
      : null,
    detailed
      ? {
          id: 'buildings',
          type: 'fill',
          source: SOURCE,
          'source-layer': 'buildings',
          minzoom: 13,
          paint: {
            'fill-color': colour('buildings'),
            'fill-outline-color': colour('buildingOutline'),
            'fill-opacity': byZoom([13, 0.45], [14.5, 0.92]),
          },
        }
      : null,
    {
      id: 'boundaries',
      type: 'line',
      source: SOURCE,
      'source-layer': 'boundaries',
      paint: {
        'line-color': colour('boundaries'),
        'line-width': ['case', ['==', ['get', 'admin_level'], 2], 1.8, 1],
        'line-dasharray': [4, 2],
      },
    },
    detailed
      ? {
          id: 'streets-track',
          type: 'line',
          source: SOURCE,
          'source-layer': 'streets',
          filter: kindIn(TRACKS),
          minzoom: 12,
          paint: {
            'line-color': colour('tracks'),
            'line-width': byZoom([12, 0.8], [15, 1.9]),
            'line-dasharray': [3, 2],
          },
        }
      : null,
    ...roadPair('streets-minor', MINOR, detailed ? 11 : 12.2, [
      colour('minorCasing'),
      byZoom([11, 1.6], [14, 5.6], [17, 12.6]),
      colour('minor'),
      byZoom([11, 1], [14, 3.8], [17, 9.8]),
    ]),
    ...roadPair('streets-tertiary', TERTIARY, 9, [
      colour('tertiaryCasing'),
      byZoom([9, 2], [13, 6.2], [16, 14]),
      colour('tertiary'),
      byZoom([9, 1.25], [13, 4.2], [16, 11]),
    ]),
    ...roadPair('streets-primary', PRIMARY, 6, [
      colour('primaryCasing'),
      byZoom([6, 2.4], [11, 5.8], [15, 14]),
      colour('primary'),
      byZoom([6, 1.45], [11, 4], [15, 10.8]),
    ]),
    detailed
      ? {
          id: 'street-labels',
          type: 'symbol',
          source: SOURCE,
          'source-layer': 'street_labels',
          minzoom: 12.5,
          layout: {
            'symbol-placement': 'line',
            'text-field': LABEL_TEXT,
            'text-font': ['Noto Sans Regular'],
            'text-size': byZoom([12, 10.5], [15, 13]),
            'text-max-angle': 30,
          },
          paint: { 'text-color': colour('streetLabel'), 'text-halo-color': halo, 'text-halo-width': 1.8 },
        }
      : null,
    detailed
      ? {
          id: 'pois-labels',
          type: 'symbol',
          source: SOURCE,
          'source-layer': 'pois',
          filter: hasName,
          minzoom: 14,
          layout: {
            'text-field': LABEL_TEXT,
            'text-font': ['Noto Sans Regular'],
            'text-size': 11,
            'text-optional': true,
          },
          paint: { 'text-color': colour('poiLabel'), 'text-halo-color': halo, 'text-halo-width': 1.5 },
        }
      : null,
    {
      id: 'places-villages',
      type: 'symbol',
      source: SOURCE,
      'source-layer': 'place_labels',
      filter: ['all', kindIn(VILLAGES), hasName],
      minzoom: 9,
      layout: {
        'text-field': LABEL_TEXT,
        'text-font': ['Noto Sans Medium'],
        'text-size': byZoom([9, 11.5], [12, 13.5], [15, 15]),
        'text-padding': 6,
      },
      paint: { 'text-color': colour('villageLabel'), 'text-halo-color': halo, 'text-halo-width': 2.1 },
    },
    {
      id: 'places-towns',
      type: 'symbol',
      source: SOURCE,
      'source-layer': 'place_labels',
      filter: ['all', kindIn(TOWNS), hasName],
      minzoom: 6,
      layout: {
        'text-field': LABEL_TEXT,
        'text-font': ['Noto Sans Medium'],
        'text-size': byZoom([7, 13.5], [10, 16], [14, 19.5]),
        'text-padding': 8,
      },
      paint: { 'text-color': colour('townLabel'), 'text-halo-color': halo, 'text-halo-width': 2.5 },
    },
  ];

  return {
    version: 8,
    name: `Zelvora ${mode} ${dark ? 'dark' : 'light'}`,
    glyphs: `${origin}/map/fonts/{fontstack}/{range}.pbf`,
    sources: { [SOURCE]: { type: 'vector', url: SUWAYDA_PMTILES_URL } },
    layers: layers.filter((layer): layer is LayerSpecification => layer !== null),
  };
}

/** A road class drawn as a casing under its fill, both with round ends. */
function roadPair(
  id: string,
  kinds: readonly string[],
  minzoom: number,
  [casingColour, casingWidth, colour, width]: [
    string,
    ExpressionSpecification,
    string,
    ExpressionSpecification,
  ],
): LayerSpecification[] {
  const common = {
    type: 'line',
    source: SOURCE,
    'source-layer': 'streets',
    filter: kindIn(kinds),
    minzoom,
  } as const;
  return [
    {
      ...common,
      id: `${id}-casing`,
      layout: ROUND,
      paint: { 'line-color': casingColour, 'line-width': casingWidth },
    },
    { ...common, id, layout: ROUND, paint: { 'line-color': colour, 'line-width': width } },
  ];
}

import {
  createExpression,
  featureFilter,
  validateStyleMin,
  type Feature,
  type FilterSpecification,
} from '@maplibre/maplibre-gl-style-spec';
import type { LayerSpecification } from 'maplibre-gl';
import { describe, expect, it } from 'vitest';
import { buildMapStyle, LABEL_TEXT } from './buildMapStyle';

const ORIGIN = 'http://127.0.0.1:47821';
const DETAILED_ONLY = ['water-lines', 'buildings', 'streets-track', 'street-labels', 'pois-labels'];
const ALL_LAYERS = [
  'background',
  'land-residential',
  'land-nature',
  'water-polygons',
  'water-lines',
  'buildings',
  'boundaries',
  'streets-track',
  'streets-minor-casing',
  'streets-minor',
  'streets-tertiary-casing',
  'streets-tertiary',
  'streets-primary-casing',
  'streets-primary',
  'street-labels',
  'pois-labels',
  'places-villages',
  'places-towns',
];

const layerOf = (layers: LayerSpecification[], id: string) => {
  const layer = layers.find((candidate) => candidate.id === id);
  if (!layer) throw new Error(`no layer ${id}`);
  return layer as LayerSpecification & {
    paint?: Record<string, unknown>;
    layout?: Record<string, unknown>;
    filter?: FilterSpecification;
  };
};

const feature = (properties: Record<string, unknown>, type: 1 | 2 | 3 = 1): Feature => ({ type, properties });

describe('buildMapStyle', () => {
  const combos = [
    ['basic', 'light'],
    ['basic', 'dark'],
    ['detailed', 'light'],
    ['detailed', 'dark'],
  ] as const;

  it.each(combos)('is a valid style document in mode %s, theme %s', (mode, theme) => {
    const style = buildMapStyle(mode, theme, ORIGIN);
    expect(validateStyleMin(style)).toEqual([]);
    expect(style).toMatchObject({
      version: 8,
      name: `Zelvora ${mode} ${theme}`,
      glyphs: `${ORIGIN}/map/fonts/{fontstack}/{range}.pbf`,
      sources: { suwayda: { type: 'vector', url: 'pmtiles://zv-suwayda-offline' } },
    });
  });

  it('draws every layer in order in detailed mode and leaves the detail out of basic mode', () => {
    expect(buildMapStyle('detailed', 'light', ORIGIN).layers.map((layer) => layer.id)).toEqual(ALL_LAYERS);
    expect(buildMapStyle('basic', 'light', ORIGIN).layers.map((layer) => layer.id)).toEqual(
      ALL_LAYERS.filter((id) => !DETAILED_ONLY.includes(id)),
    );
  });

  it('reads any theme other than "dark" as light', () => {
    const other = buildMapStyle('basic', 'sepia', ORIGIN);
    expect(other.name).toBe('Zelvora basic light');
    expect(other.layers).toEqual(buildMapStyle('basic', 'light', ORIGIN).layers);
  });

  it.each([
    ['background', 'background-color', '#EEF2F0', '#0B1219'],
    ['land-residential', 'fill-color', '#E3EAF0', '#131D29'],
    ['land-nature', 'fill-color', '#DCECE0', '#0F241E'],
    ['water-polygons', 'fill-color', '#B3D9F2', '#122E46'],
    ['water-lines', 'line-color', '#85C0E5', '#1E4668'],
    ['buildings', 'fill-outline-color', '#B8C6D4', '#2B3E55'],
    ['boundaries', 'line-color', '#8A9BB0', '#3B4E66'],
    ['streets-track', 'line-color', '#B8C5D3', '#2E4057'],
    ['streets-minor-casing', 'line-color', '#AEBCCE', '#0D1520'],
    ['streets-minor', 'line-color', '#FFFFFF', '#384D66'],
    ['streets-tertiary-casing', 'line-color', '#8FA3B8', '#122030'],
    ['streets-tertiary', 'line-color', '#FEF3C7', '#4E6A8A'],
    ['streets-primary-casing', 'line-color', '#B45309', '#784A0C'],
    ['streets-primary', 'line-color', '#F59E0B', '#E09A25'],
    ['street-labels', 'text-color', '#1E293B', '#E2E8F0'],
    ['pois-labels', 'text-color', '#0D7C66', '#34D399'],
    ['places-villages', 'text-halo-color', '#FFFFFF', '#0B1219'],
    ['places-towns', 'text-color', '#0F172A', '#F8FAFC'],
  ])('colours %s %s %s in light and %s in dark', (id, property, light, dark) => {
    expect(layerOf(buildMapStyle('detailed', 'light', ORIGIN).layers, id).paint?.[property]).toBe(light);
    expect(layerOf(buildMapStyle('detailed', 'dark', ORIGIN).layers, id).paint?.[property]).toBe(dark);
  });

  it.each([
    ['land-residential', 'fill-opacity', 0.92, 0.7],
    ['land-nature', 'fill-opacity', 0.8, 0.58],
  ])('sets %s %s to %s in detailed and %s in basic mode', (id, property, detailed, basic) => {
    expect(layerOf(buildMapStyle('detailed', 'light', ORIGIN).layers, id).paint?.[property]).toBe(detailed);
    expect(layerOf(buildMapStyle('basic', 'light', ORIGIN).layers, id).paint?.[property]).toBe(basic);
  });

  it.each([
    ['streets-minor', 11, 12.2],
    ['streets-minor-casing', 11, 12.2],
    ['streets-tertiary', 9, 9],
    ['streets-primary', 6, 6],
    ['places-villages', 9, 9],
    ['places-towns', 6, 6],
  ])('starts %s at zoom %s in detailed and %s in basic mode', (id, detailed, basic) => {
    expect(layerOf(buildMapStyle('detailed', 'light', ORIGIN).layers, id).minzoom).toBe(detailed);
    expect(layerOf(buildMapStyle('basic', 'light', ORIGIN).layers, id).minzoom).toBe(basic);
  });

  it('widens the roads over zoom by the stops of each class', () => {
    const layers = buildMapStyle('detailed', 'light', ORIGIN).layers;
    const width = (id: string, zoom: number) => {
      const parsed = createExpression(layerOf(layers, id).paint?.['line-width'], 'line-width');
      if (parsed.result !== 'success') throw new Error(JSON.stringify(parsed.value));
      return Number(parsed.value.evaluate({ zoom }, feature({ admin_level: 2 }, 2)));
    };
    expect(width('streets-primary', 11)).toBeCloseTo(4);
    expect(width('streets-primary', 13)).toBeCloseTo(7.4);
    expect(width('streets-minor-casing', 17)).toBeCloseTo(12.6);
    expect(width('boundaries', 10)).toBe(1.8);
  });

  it('labels with "name:ar", then "name", else nothing', () => {
    const parsed = createExpression(LABEL_TEXT, 'text-field');
    if (parsed.result !== 'success') throw new Error(JSON.stringify(parsed.value));
    const label = (properties: Record<string, unknown>) =>
      String(parsed.value.evaluate({ zoom: 12 }, feature(properties)));
    expect(label({ 'name:ar': 'شهبا', name: 'Shahba' })).toBe('شهبا');
    expect(label({ 'name:ar': '', name: 'Shahba' })).toBe('Shahba');
    expect(label({ name: 'Shahba' })).toBe('Shahba');
    expect(label({})).toBe('');
  });

  it('names villages and towns only with a name, each by its kinds', () => {
    const layers = buildMapStyle('basic', 'light', ORIGIN).layers;
    const passes = (id: string, properties: Record<string, unknown>) =>
      featureFilter(layerOf(layers, id).filter, 'filter').filter({ zoom: 12 }, feature(properties));
    expect(passes('places-villages', { kind: 'hamlet', name: 'x' })).toBe(true);
    expect(passes('places-villages', { kind: 'hamlet' })).toBe(false);
    expect(passes('places-villages', { kind: 'town', 'name:ar': 'شهبا' })).toBe(false);
    expect(passes('places-towns', { kind: 'city', 'name:ar': 'السويداء' })).toBe(true);
    expect(passes('streets-primary', { kind: 'trunk_link' })).toBe(true);
    expect(passes('streets-primary', { kind: 'secondary' })).toBe(false);
  });
});

// The overlay sources and layers, added above the base style in this order after every style
// load. Colours are [light, dark] where the themes differ.
import type { ExpressionSpecification, LayerSpecification } from 'maplibre-gl';

export const OVERLAY_SOURCES = [
  'zv-user-accuracy',
  'zv-remaining-route',
  'zv-active-leg',
  'zv-breadcrumbs',
  'zv-ghost-move',
  'zv-shops',
  'zv-drivers',
] as const;
export type OverlaySourceId = (typeof OVERLAY_SOURCES)[number];

/** The layers rebuilt with the shop source when clustering is switched on or off. */
export const SHOP_LAYERS = [
  'zv-shop-clusters',
  'zv-shop-cluster-count',
  'zv-shop-circles',
  'zv-shop-numbers',
  'zv-shop-labels',
] as const;

export const CLUSTER_MAX_ZOOM = 12;
export const CLUSTER_RADIUS = 40;

const FONT = ['Noto Sans Medium'];
const LABEL_HALO = ['#FFFFFF', '#0B1219'] as const;
const isCluster: ExpressionSpecification = ['has', 'point_count'];
const isSingle: ExpressionSpecification = ['!', ['has', 'point_count']];

export function overlayLayers(theme: string): LayerSpecification[] {
  const dark = theme === 'dark';
  const pick = (pair: readonly [string, string] | readonly [number, number]) => pair[dark ? 1 : 0];
  const halo = pick(LABEL_HALO) as string;
  return [
    {
      id: 'zv-user-accuracy-fill',
      type: 'fill',
      source: 'zv-user-accuracy',
      paint: { 'fill-color': '#2563EB', 'fill-opacity': pick([0.13, 0.18]) as number },
    },
    {
      id: 'zv-user-accuracy-outline',
      type: 'line',
      source: 'zv-user-accuracy',
      paint: { 'line-color': '#3B82F6', 'line-width': 1.5, 'line-opacity': 0.55 },
    },
    {
      id: 'zv-remaining-route-line',
      type: 'line',
      source: 'zv-remaining-route',
      layout: { 'line-cap': 'round', 'line-join': 'round' },
      paint: {
        'line-color': pick(['#475569', '#94A3B8']) as string,
        'line-width': 4,
        'line-opacity': 0.76,
        'line-dasharray': [2, 2],
      },
    },
    {
      id: 'zv-ghost-move-line',
      type: 'line',
      source: 'zv-ghost-move',
      paint: { 'line-color': '#F5B800', 'line-width': 3, 'line-dasharray': [2, 2] },
    },
    {
      id: 'zv-breadcrumbs-line',
      type: 'line',
      source: 'zv-breadcrumbs',
      paint: { 'line-color': '#2563EB', 'line-width': 3.5, 'line-opacity': 0.8 },
    },
    {
      id: 'zv-active-leg-casing',
      type: 'line',
      source: 'zv-active-leg',
      paint: { 'line-color': pick(['#FFFFFF', '#022C22']) as string, 'line-width': 9, 'line-opacity': 0.9 },
    },
    {
      id: 'zv-active-leg-line',
      type: 'line',
      source: 'zv-active-leg',
      paint: { 'line-color': '#0D7C66', 'line-width': 5.5 },
    },
    ...shopLayers(theme),
    {
      id: 'zv-driver-circles',
      type: 'circle',
      source: 'zv-drivers',
      paint: {
        'circle-color': ['get', 'color'],
        'circle-radius': 13.5,
        'circle-stroke-color': '#F5B800',
        'circle-stroke-width': 3,
      },
    },
    {
      id: 'zv-driver-labels',
      type: 'symbol',
      source: 'zv-drivers',
      layout: {
        'text-field': ['get', 'label'],
        'text-font': FONT,
        'text-size': 12.5,
        'text-offset': [0, -1.7],
        'text-anchor': 'bottom',
        'text-padding': 4,
      },
      paint: {
        'text-color': pick(['#0F172A', '#FDE047']) as string,
        'text-halo-color': halo,
        'text-halo-width': 2.2,
      },
    },
  ];
}

export function shopLayers(theme: string): LayerSpecification[] {
  const dark = theme === 'dark';
  return [
    {
      id: 'zv-shop-clusters',
      type: 'circle',
      source: 'zv-shops',
      filter: isCluster,
      paint: {
        'circle-color': '#0D7C66',
        'circle-radius': ['step', ['get', 'point_count'], 19, 10, 23, 30, 27],
        'circle-stroke-color': '#FFFFFF',
        'circle-stroke-width': 2.5,
      },
    },
    {
      id: 'zv-shop-cluster-count',
      type: 'symbol',
      source: 'zv-shops',
      filter: isCluster,
      layout: { 'text-field': ['get', 'point_count_abbreviated'], 'text-font': FONT, 'text-size': 12 },
      paint: { 'text-color': '#FFFFFF' },
    },
    {
      id: 'zv-shop-circles',
      type: 'circle',
      source: 'zv-shops',
      filter: isSingle,
      paint: {
        'circle-color': ['get', 'color'],
        'circle-radius': ['case', ['==', ['get', 'selected'], 1], 15, 11.5],
        'circle-stroke-color': '#FFFFFF',
        'circle-stroke-width': ['case', ['==', ['get', 'selected'], 1], 3.5, 2.5],
      },
    },
    {
      id: 'zv-shop-numbers',
      type: 'symbol',
      source: 'zv-shops',
      filter: ['all', isSingle, ['!=', ['get', 'orderText'], '']],
      layout: {
        'text-field': ['get', 'orderText'],
        'text-font': FONT,
        'text-size': 12,
        'text-allow-overlap': true,
        'text-ignore-placement': true,
      },
      paint: { 'text-color': ['case', ['==', ['get', 'status'], 'active'], '#0F172A', '#FFFFFF'] },
    },
    {
      id: 'zv-shop-labels',
      type: 'symbol',
      source: 'zv-shops',
      filter: isSingle,
      layout: {
        'text-field': ['get', 'name'],
        'text-font': FONT,
        'text-size': 12.5,
        'text-offset': [0, 1.45],
        'text-anchor': 'top',
        'text-padding': 4,
        'text-optional': false,
      },
      paint: {
        'text-color': dark ? '#F8FAFC' : '#0F172A',
        'text-halo-color': dark ? '#0B1219' : '#FFFFFF',
        'text-halo-width': 2.2,
      },
    },
  ];
}

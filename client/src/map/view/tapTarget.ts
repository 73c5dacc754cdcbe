// What a tap on the map means: the features under a small box around the finger, in a fixed order
// of importance, so a driver drawn over a shop wins.

export const TAP_BOX_PX = 28;
export const TAP_LAYERS = [
  'zv-driver-circles',
  'zv-shop-clusters',
  'zv-shop-circles',
  'zv-shop-labels',
] as const;

export interface TappedFeature {
  layer: { id: string };
  properties: Record<string, unknown> | null;
  geometry?: { type: string; coordinates?: unknown };
}

export type TapTarget =
  | { kind: 'driver'; id: string }
  | { kind: 'cluster'; lng: number; lat: number }
  | { kind: 'shop'; id: string }
  | null;

const idOf = (feature: TappedFeature) => {
  const id = feature.properties?.id;
  return typeof id === 'string' ? id : null;
};

export function tapTarget(features: readonly TappedFeature[]): TapTarget {
  const on = (...layers: string[]) => features.filter((feature) => layers.includes(feature.layer.id));
  const driver = on('zv-driver-circles')
    .map(idOf)
    .find((id) => id !== null);
  if (driver) return { kind: 'driver', id: driver };
  const cluster = on('zv-shop-clusters')[0];
  const point = cluster?.geometry?.type === 'Point' ? cluster.geometry.coordinates : undefined;
  if (Array.isArray(point) && typeof point[0] === 'number' && typeof point[1] === 'number') {
    return { kind: 'cluster', lng: point[0], lat: point[1] };
  }
  const shop = on('zv-shop-circles', 'zv-shop-labels')
    .map(idOf)
    .find((id) => id !== null);
  return shop ? { kind: 'shop', id: shop } : null;
}

/** The cluster zoom step: a little closer, never past street level. */
export const clusterZoom = (current: number) => Math.min(16, current + 2.2);

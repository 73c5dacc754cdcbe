// One road leg between two points, as the worker answers "routeBetween".
import { computeRoadLeg, type RoadLeg } from './roadLeg';
import type { RoadRouter } from './roadRouter';
import { snapToRoad } from './snapToRoad';

export interface RouteBetweenRequest {
  fromLat: number;
  fromLng: number;
  toLat: number;
  toLng: number;
  headingDeg: number | null;
  speedKmh: number;
}

export function routeBetween(router: RoadRouter, request: RouteBetweenRequest): RoadLeg {
  const { fromLat, fromLng, toLat, toLng, headingDeg, speedKmh } = request;
  const graph = router.graph;
  const fromSnap = graph && snapToRoad(graph, fromLat, fromLng, headingDeg, speedKmh);
  const toSnap = graph && snapToRoad(graph, toLat, toLng);
  return computeRoadLeg(router, { fromLat, fromLng, fromSnap, toLat, toLng, toSnap }, headingDeg, speedKmh);
}

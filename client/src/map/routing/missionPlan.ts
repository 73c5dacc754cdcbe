// The mission plan: stops ordered, one leg into each, the active leg and the rest of the route.
import { appendLine, isValidCoordinate, isValidPoint, type LatLng } from './geometry';
import { orderNearestFirstChain, type ChainPoint } from './nearestFirstOrder';
import { computeRoadLeg, emptyLeg, type RoadLeg } from './roadLeg';
import type { RoadRouter } from './roadRouter';
import { snapToRoad } from './snapToRoad';

export interface MissionStopInput {
  id: string;
  lat: number;
  lng: number;
}

export interface PlanMissionRequest {
  stops: readonly MissionStopInput[];
  driverOrigin: LatLng | null;
  smartNearestOrder: boolean;
  forcedFirstStopId: string | null;
  driverHeadingDeg: number | null;
  driverSpeedKmh: number;
}

export interface OrderedStop {
  id: string;
  routeOrder: number;
  distanceFromPrevMeters: number;
  durationFromPrevSeconds: number;
  legGeometry: LatLng[];
  usedRoadNetwork: boolean;
}

export interface MissionPlan {
  orderedStops: OrderedStop[];
  activeLegGeometry: LatLng[];
  remainingRouteGeometry: LatLng[];
  nextStopDistanceMeters: number | null;
  nextStopDurationSeconds: number | null;
  totalRemainingDistanceMeters: number;
  totalRemainingDurationSeconds: number;
  usedRoadNetwork: boolean;
}

export function emptyMissionPlan(): MissionPlan {
  return {
    orderedStops: [],
    activeLegGeometry: [],
    remainingRouteGeometry: [],
    nextStopDistanceMeters: null,
    nextStopDurationSeconds: null,
    totalRemainingDistanceMeters: 0,
    totalRemainingDurationSeconds: 0,
    usedRoadNetwork: false,
  };
}

function zeroLegStop(id: string, routeOrder: number): OrderedStop {
  return {
    id,
    routeOrder,
    distanceFromPrevMeters: 0,
    durationFromPrevSeconds: 0,
    legGeometry: [],
    usedRoadNetwork: false,
  };
}

/** Plans over the router's graph; with no graph loaded every leg is a straight estimate. */
export function planMissionRoute(router: RoadRouter, request: PlanMissionRequest): MissionPlan {
  const withId = request.stops.filter((stop) => typeof stop.id === 'string');
  const routable = withId.filter((stop) => isValidCoordinate(stop.lat, stop.lng));
  const setAside = withId.filter((stop) => !isValidCoordinate(stop.lat, stop.lng));
  const plan = emptyMissionPlan();
  if (routable.length === 0) {
    plan.orderedStops = setAside.map((stop, i) => zeroLegStop(stop.id, i + 1));
    return plan;
  }

  const graph = router.graph;
  const heading = request.driverHeadingDeg;
  const speed = request.driverSpeedKmh;
  const originPoint = isValidPoint(request.driverOrigin) ? request.driverOrigin : null;
  const origin: ChainPoint | null = originPoint && {
    lat: originPoint[0],
    lng: originPoint[1],
    snap: graph && snapToRoad(graph, originPoint[0], originPoint[1], heading, speed),
  };
  const points: ChainPoint[] = routable.map((stop) => ({
    lat: stop.lat,
    lng: stop.lng,
    snap: graph && snapToRoad(graph, stop.lat, stop.lng),
  }));

  const forced = routable.findIndex((stop) => stop.id === request.forcedFirstStopId);
  let order: number[];
  if (request.smartNearestOrder) {
    order = orderNearestFirstChain(router, points, origin, forced, heading, speed);
  } else {
    order = routable.map((_, i) => i);
    if (forced >= 0) order = [forced, ...order.filter((i) => i !== forced)];
  }

  const legs: RoadLeg[] = order.map((index, k) => {
    const to = points[index]!;
    const from = k === 0 ? origin : points[order[k - 1]!]!;
    if (!from) return emptyLeg(graph !== null);
    const fromOrigin = k === 0;
    return computeRoadLeg(
      router,
      {
        fromLat: from.lat,
        fromLng: from.lng,
        fromSnap: from.snap,
        toLat: to.lat,
        toLng: to.lng,
        toSnap: to.snap,
      },
      fromOrigin ? heading : null,
      fromOrigin ? speed : 0,
    );
  });

  plan.orderedStops = order.map((index, k) => {
    const leg = legs[k]!;
    return {
      id: routable[index]!.id,
      routeOrder: k + 1,
      distanceFromPrevMeters: leg.distanceMeters,
      durationFromPrevSeconds: leg.durationSeconds,
      legGeometry: leg.geometry,
      usedRoadNetwork: leg.usedRoadNetwork,
    };
  });
  const activeIndex = origin ? 0 : 1;
  const activeLeg = legs[activeIndex];
  plan.activeLegGeometry = activeLeg ? activeLeg.geometry : [];
  for (const leg of legs.slice(activeIndex + 1)) appendLine(plan.remainingRouteGeometry, leg.geometry);
  plan.nextStopDistanceMeters = activeLeg ? activeLeg.distanceMeters : null;
  plan.nextStopDurationSeconds = activeLeg ? activeLeg.durationSeconds : null;
  for (const leg of legs) {
    plan.totalRemainingDistanceMeters += leg.distanceMeters;
    plan.totalRemainingDurationSeconds += leg.durationSeconds;
  }
  plan.usedRoadNetwork = legs.some((leg) => leg.usedRoadNetwork);
  setAside.forEach((stop, i) => plan.orderedStops.push(zeroLegStop(stop.id, order.length + i + 1)));
  return plan;
}

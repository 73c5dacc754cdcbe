// Messages between the main thread and the routing worker.
import type { LatLng } from './geometry';
import type { MissionPlan, MissionStopInput } from './missionPlan';
import type { RoadLeg } from './roadLeg';

export interface RouteBetweenMessage {
  type: 'routeBetween';
  fromLat: number;
  fromLng: number;
  toLat: number;
  toLng: number;
  headingDeg: number | null;
  speedKmh: number;
}

export interface PlanMissionMessage {
  type: 'planMission';
  stops: MissionStopInput[];
  driverOrigin: LatLng | null;
  smartNearestOrder: boolean;
  forcedFirstStopId: string | null;
  driverHeadingDeg: number | null;
  driverSpeedKmh: number;
}

export type RoutingMessage = RouteBetweenMessage | PlanMissionMessage;

export interface RoutingResults {
  routeBetween: RoadLeg;
  planMission: MissionPlan;
}

export type RoutingReply =
  { id: number; ok: true; result: RoadLeg | MissionPlan } | { id: number; ok: false; error: string };

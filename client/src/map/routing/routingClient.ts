// Main-thread access to the routing worker: time-outs, tear-down of a broken worker, straight-line fallbacks.
import { isValidCoordinate, isValidPoint, type LatLng } from './geometry';
import { emptyMissionPlan, planMissionRoute, type MissionPlan, type MissionStopInput } from './missionPlan';
import { emptyLeg, straightLeg, type RoadLeg } from './roadLeg';
import { RoadRouter } from './roadRouter';
import type { RoutingMessage, RoutingResults } from './routingMessages';

/** The part of a Worker the client uses, so tests can hand in a fake. */
export interface RoutingWorker {
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  onmessageerror: ((event: MessageEvent) => void) | null;
  postMessage(message: unknown): void;
  terminate(): void;
}

export type RoutingWorkerFactory = () => RoutingWorker;

export const PLAN_TIMEOUT_MS = 7000;
export const LEG_TIMEOUT_MS = 5000;

interface PendingRequest {
  resolve: (result: unknown) => void;
  reject: (error: Error) => void;
  timer: ReturnType<typeof setTimeout>;
}

export interface RoutingClient {
  requestRouting: <M extends RoutingMessage>(
    message: M,
    timeoutMs?: number,
  ) => Promise<RoutingResults[M['type']]>;
  requestPlanMission: (
    stops: readonly MissionStopInput[],
    driverOrigin: LatLng | null,
    smartNearestOrder: boolean,
    forcedFirstStopId: string | null,
    driverHeadingDeg: number | null,
    driverSpeedKmh: number,
  ) => Promise<MissionPlan>;
  requestRouteBetween: (
    fromLat: number,
    fromLng: number,
    toLat: number,
    toLng: number,
    headingDeg: number | null,
    speedKmh: number,
  ) => Promise<RoadLeg>;
}

function finiteOrNull(value: number | null): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

function speedOrZero(value: number): number {
  return Number.isFinite(value) ? Math.max(0, value) : 0;
}

export function createRoutingClient(createWorker: RoutingWorkerFactory): RoutingClient {
  let worker: RoutingWorker | null = null;
  let nextId = 1;
  const pending = new Map<number, PendingRequest>();
  // Fallback plans reuse the planner with no graph, so they follow the same ordering and leg rules.
  const straightLineRouter = new RoadRouter();

  function tearDown(reason: string): void {
    const broken = worker;
    worker = null;
    const waiting = [...pending.values()];
    pending.clear();
    for (const request of waiting) {
      clearTimeout(request.timer);
      request.reject(new Error(reason));
    }
    try {
      broken?.terminate();
    } catch {
      // The worker is being discarded either way.
    }
  }

  function onReply(data: unknown): void {
    if (typeof data !== 'object' || data === null) return;
    const reply = data as { id?: unknown; ok?: unknown; result?: unknown; error?: unknown };
    if (typeof reply.id !== 'number') return;
    const request = pending.get(reply.id);
    if (!request) return;
    pending.delete(reply.id);
    clearTimeout(request.timer);
    if (reply.ok === true) request.resolve(reply.result);
    else request.reject(new Error(typeof reply.error === 'string' ? reply.error : 'worker_error'));
  }

  function startWorker(): RoutingWorker {
    const started = createWorker();
    started.onmessage = (event) => {
      if (started === worker) onReply(event.data);
    };
    started.onerror = () => {
      if (started === worker) tearDown('worker_crashed');
    };
    started.onmessageerror = () => {
      if (started === worker) tearDown('worker_message_error');
    };
    worker = started;
    return started;
  }

  function requestRouting<M extends RoutingMessage>(
    message: M,
    timeoutMs = PLAN_TIMEOUT_MS,
  ): Promise<RoutingResults[M['type']]> {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      const timer = setTimeout(() => tearDown('routing_timeout'), timeoutMs);
      pending.set(id, { resolve: resolve as (result: unknown) => void, reject, timer });
      try {
        (worker ?? startWorker()).postMessage({ ...message, id });
      } catch {
        tearDown('worker_post_failed');
      }
    });
  }

  async function requestPlanMission(
    stops: readonly MissionStopInput[],
    driverOrigin: LatLng | null,
    smartNearestOrder: boolean,
    forcedFirstStopId: string | null,
    driverHeadingDeg: number | null,
    driverSpeedKmh: number,
  ): Promise<MissionPlan> {
    const withId = stops.filter((stop) => typeof stop.id === 'string');
    if (withId.length === 0) return emptyMissionPlan();
    const request = {
      stops: withId,
      driverOrigin: isValidPoint(driverOrigin) ? driverOrigin : null,
      smartNearestOrder,
      forcedFirstStopId,
      driverHeadingDeg: finiteOrNull(driverHeadingDeg),
      driverSpeedKmh: speedOrZero(driverSpeedKmh),
    };
    try {
      return await requestRouting({ type: 'planMission', ...request }, PLAN_TIMEOUT_MS);
    } catch {
      return planMissionRoute(straightLineRouter, request);
    }
  }

  async function requestRouteBetween(
    fromLat: number,
    fromLng: number,
    toLat: number,
    toLng: number,
    headingDeg: number | null,
    speedKmh: number,
  ): Promise<RoadLeg> {
    if (!isValidCoordinate(fromLat, fromLng) || !isValidCoordinate(toLat, toLng)) return emptyLeg();
    const message = {
      type: 'routeBetween' as const,
      fromLat,
      fromLng,
      toLat,
      toLng,
      headingDeg: finiteOrNull(headingDeg),
      speedKmh: speedOrZero(speedKmh),
    };
    try {
      return await requestRouting(message, LEG_TIMEOUT_MS);
    } catch {
      return straightLeg(fromLat, fromLng, toLat, toLng);
    }
  }

  return { requestRouting, requestPlanMission, requestRouteBetween };
}

const browserClient = createRoutingClient(
  () => new Worker(new URL('./router.worker.ts', import.meta.url), { type: 'module' }),
);

export const { requestRouting, requestPlanMission, requestRouteBetween } = browserClient;

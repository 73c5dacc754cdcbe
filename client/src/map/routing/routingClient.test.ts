import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRoutingClient, type RoutingWorker } from './routingClient';

/** Records what the client posts; the test answers, crashes or stays silent. */
class FakeWorker implements RoutingWorker {
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  onmessageerror: ((event: MessageEvent) => void) | null = null;
  readonly posted: Record<string, unknown>[] = [];
  terminated = false;
  failPost = false;

  postMessage(message: unknown): void {
    if (this.failPost) throw new Error('DataCloneError');
    this.posted.push(message as Record<string, unknown>);
  }

  terminate(): void {
    this.terminated = true;
  }

  answer(id: unknown, reply: Record<string, unknown>): void {
    this.onmessage?.({ data: { id, ...reply } } as MessageEvent);
  }

  crash(): void {
    this.onerror?.({} as ErrorEvent);
  }
}

function setup() {
  const workers: FakeWorker[] = [];
  const client = createRoutingClient(() => {
    const worker = new FakeWorker();
    workers.push(worker);
    return worker;
  });
  return { client, workers };
}

const LEG = {
  type: 'routeBetween',
  fromLat: 32.7,
  fromLng: 36.56,
  toLat: 32.71,
  toLng: 36.57,
  headingDeg: null,
  speedKmh: 0,
} as const;

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('requestRouting', () => {
  it('starts one worker on first use, numbers requests from 1 and matches answers by id', async () => {
    const { client, workers } = setup();
    expect(workers).toHaveLength(0);
    const first = client.requestRouting(LEG);
    const second = client.requestRouting(LEG);
    expect(workers).toHaveLength(1);
    expect(workers[0]!.posted.map((message) => message.id)).toEqual([1, 2]);
    expect(workers[0]!.posted[0]).toMatchObject(LEG);

    workers[0]!.answer(2, { ok: true, result: 'second' });
    workers[0]!.answer(1, { ok: false, error: 'bad_request' });
    await expect(second).resolves.toBe('second');
    await expect(first).rejects.toThrow('bad_request');
  });

  it('rejects every pending request and terminates the worker when one times out', async () => {
    const { client, workers } = setup();
    const slow = client.requestRouting(LEG, 1000);
    const other = client.requestRouting(LEG, 5000);
    const failures = [
      slow.catch((error: Error) => error.message),
      other.catch((error: Error) => error.message),
    ];
    await vi.advanceTimersByTimeAsync(1000);
    expect(await Promise.all(failures)).toEqual(['routing_timeout', 'routing_timeout']);
    expect(workers[0]!.terminated).toBe(true);

    const next = client.requestRouting(LEG);
    expect(workers).toHaveLength(2);
    expect(workers[1]!.posted[0]!.id).toBe(3);
    workers[1]!.answer(3, { ok: true, result: 'fresh' });
    await expect(next).resolves.toBe('fresh');
  });

  it('ignores an answer that arrives after its request timed out', async () => {
    const { client, workers } = setup();
    const late = client.requestRouting(LEG, 10).catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(10);
    expect(await late).toBe('routing_timeout');
    const current = client.requestRouting(LEG);
    workers[0]!.answer(1, { ok: true, result: 'stale' });
    workers[0]!.answer(2, { ok: true, result: 'from the discarded worker' });
    workers[1]!.answer(1, { ok: true, result: 'stale' });
    workers[1]!.answer(2, { ok: true, result: 'current' });
    await expect(current).resolves.toBe('current');
  });

  it.each([
    ['a crash', (worker: FakeWorker) => worker.crash(), 'worker_crashed'],
    [
      'an unreadable message',
      (worker: FakeWorker) => worker.onmessageerror?.({} as MessageEvent),
      'worker_message_error',
    ],
  ])('tears the worker down on %s', async (_case, fail, reason) => {
    const { client, workers } = setup();
    const pending = [client.requestRouting(LEG), client.requestRouting(LEG)].map((request) =>
      request.catch((error: Error) => error.message),
    );
    fail(workers[0]!);
    expect(await Promise.all(pending)).toEqual([reason, reason]);
    expect(workers[0]!.terminated).toBe(true);
    void client.requestRouting(LEG).catch(() => undefined);
    expect(workers).toHaveLength(2);
  });

  it('rejects a request that cannot be posted, after tearing the worker down', async () => {
    const { client, workers } = setup();
    const earlier = client.requestRouting(LEG).catch((error: Error) => error.message);
    workers[0]!.failPost = true;
    await expect(client.requestRouting(LEG)).rejects.toThrow('worker_post_failed');
    expect(await earlier).toBe('worker_post_failed');
    expect(workers[0]!.terminated).toBe(true);
  });

  it('rejects with "worker_post_failed" when no worker can be started', async () => {
    const client = createRoutingClient(() => {
      throw new Error('Worker is not defined');
    });
    await expect(client.requestRouting(LEG)).rejects.toThrow('worker_post_failed');
  });
});

describe('requestRouteBetween', () => {
  it('sends the leg with a 5 s time-out and a cleaned heading and speed', async () => {
    const { client, workers } = setup();
    const leg = client.requestRouteBetween(32.7, 36.56, 32.71, 36.57, Number.NaN, -4);
    expect(workers[0]!.posted[0]).toEqual({ ...LEG, id: 1, headingDeg: null, speedKmh: 0 });
    const answer = { geometry: [], distanceMeters: 5, durationSeconds: 1, usedRoadNetwork: true };
    workers[0]!.answer(1, { ok: true, result: answer });
    await expect(leg).resolves.toEqual(answer);

    const timedOut = client.requestRouteBetween(32.7, 36.56, 32.71, 36.57, 90, 30);
    await vi.advanceTimersByTimeAsync(4999);
    expect(workers[0]!.terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(workers[0]!.terminated).toBe(true);
    await expect(timedOut).resolves.toMatchObject({ usedRoadNetwork: false });
  });

  it('falls back to a straight leg when the worker fails', async () => {
    const { client, workers } = setup();
    const leg = client.requestRouteBetween(32.7, 36.56, 32.71, 36.56, 90, 30);
    workers[0]!.crash();
    const result = await leg;
    expect(result.geometry).toEqual([
      [32.7, 36.56],
      [32.71, 36.56],
    ]);
    expect(result.distanceMeters).toBeCloseTo(1112, 0);
    expect(result.durationSeconds).toBeCloseTo(result.distanceMeters / 9.5, 9);
    expect(result.usedRoadNetwork).toBe(false);
  });

  it('answers an empty leg for invalid coordinates without asking the worker', async () => {
    const { client, workers } = setup();
    await expect(client.requestRouteBetween(0, 0, 32.7, 36.5, null, 0)).resolves.toEqual({
      geometry: [],
      distanceMeters: 0,
      durationSeconds: 0,
      usedRoadNetwork: false,
    });
    expect(workers).toHaveLength(0);
  });
});

describe('requestPlanMission', () => {
  const stops = [
    { id: 'far', lat: 32.72, lng: 36.56 },
    { id: 'near', lat: 32.701, lng: 36.56 },
  ];

  it('sends only stops with an id, a valid origin, a finite heading and a clamped speed', async () => {
    const { client, workers } = setup();
    const withoutId = { id: undefined, lat: 32.7, lng: 36.5 } as unknown as (typeof stops)[number];
    const plan = client.requestPlanMission([...stops, withoutId], [0, 0], true, 'near', Infinity, -3);
    expect(workers[0]!.posted[0]).toEqual({
      id: 1,
      type: 'planMission',
      stops,
      driverOrigin: null,
      smartNearestOrder: true,
      forcedFirstStopId: 'near',
      driverHeadingDeg: null,
      driverSpeedKmh: 0,
    });
    workers[0]!.answer(1, { ok: true, result: 'plan' });
    await expect(plan).resolves.toBe('plan');
  });

  it('answers an empty plan when no stop has an id', async () => {
    const { client, workers } = setup();
    const plan = await client.requestPlanMission(
      [{ lat: 32.7, lng: 36.5 } as unknown as (typeof stops)[number]],
      [32.7, 36.5],
      true,
      null,
      null,
      0,
    );
    expect(plan).toEqual({
      orderedStops: [],
      activeLegGeometry: [],
      remainingRouteGeometry: [],
      nextStopDistanceMeters: null,
      nextStopDurationSeconds: null,
      totalRemainingDistanceMeters: 0,
      totalRemainingDurationSeconds: 0,
      usedRoadNetwork: false,
    });
    expect(workers).toHaveLength(0);
  });

  it('plans in straight lines, nearest first, when the worker times out after 7 s', async () => {
    const { client, workers } = setup();
    const origin: [number, number] = [32.7, 36.56];
    const plan = client.requestPlanMission(stops, origin, true, null, 90, 30);
    await vi.advanceTimersByTimeAsync(6999);
    expect(workers[0]!.terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    const result = await plan;
    expect(result.orderedStops.map((stop) => stop.id)).toEqual(['near', 'far']);
    expect(result.orderedStops[0]!.legGeometry).toEqual([origin, [32.701, 36.56]]);
    expect(result.nextStopDistanceMeters).toBeCloseTo(111.2, 0);
    expect(result.usedRoadNetwork).toBe(false);
  });

  it('keeps the input order in the fallback when smart ordering is off', async () => {
    const { client, workers } = setup();
    const plan = client.requestPlanMission(stops, [32.7, 36.56], false, null, null, 0);
    workers[0]!.answer(1, { ok: false, error: 'worker_error' });
    expect((await plan).orderedStops.map((stop) => stop.id)).toEqual(['far', 'near']);
  });
});

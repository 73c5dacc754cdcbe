import { describe, expect, it } from 'vitest';
import { haversineMeters, type LatLng } from './geometry';
import { planMissionRoute, type MissionStopInput, type PlanMissionRequest } from './missionPlan';
import { RoadRouter } from './roadRouter';
import { sketchGraph, type SketchGraph } from './testing/sketchGraph';

function stopsAt(sketch: SketchGraph, names: string): MissionStopInput[] {
  return [...names].map((name) => ({ id: name, lat: sketch.at(name)[0], lng: sketch.at(name)[1] }));
}

function request(overrides: Partial<PlanMissionRequest>): PlanMissionRequest {
  return {
    stops: [],
    driverOrigin: null,
    smartNearestOrder: true,
    forcedFirstStopId: null,
    driverHeadingDeg: null,
    driverSpeedKmh: 0,
    ...overrides,
  };
}

function order(router: RoadRouter, overrides: Partial<PlanMissionRequest>): string {
  return planMissionRoute(router, request(overrides))
    .orderedStops.map((stop) => stop.id)
    .join('');
}

// A straight street cut into pieces by junctions; the origin 0 stands at its west end.
const STREET = sketchGraph(
  `
    a-0--1-b---2--c-3----d--4-e
  `,
  [{ path: 'abcde' }],
);

describe('nearest-first ordering', () => {
  const router = new RoadRouter(STREET.graph);
  const origin = STREET.at('0');

  it.each([
    ['from the origin', '3142', origin, null, '1234'],
    ['from the first stop without an origin', '3142', null, null, '3214'],
    ['with a forced first stop', '3142', origin, '4', '4321'],
    ['with a forced first stop and no origin', '1234', null, '2', '2341'],
  ])('orders %s', (_case, input, driverOrigin, forcedFirstStopId, expected) => {
    expect(order(router, { stops: stopsAt(STREET, input), driverOrigin, forcedFirstStopId })).toBe(expected);
  });

  it('orders by straight distance without a graph', () => {
    expect(order(new RoadRouter(), { stops: stopsAt(STREET, '3142'), driverOrigin: origin })).toBe('1234');
  });

  it('keeps the input order behind a forced first stop when smart ordering is off', () => {
    const stops = stopsAt(STREET, '3142');
    expect(
      order(router, { stops, driverOrigin: origin, smartNearestOrder: false, forcedFirstStopId: '4' }),
    ).toBe('4312');
    expect(order(router, { stops, driverOrigin: origin, smartNearestOrder: false })).toBe('3142');
  });

  it('ignores a forced first stop that is not in the list', () => {
    expect(
      order(router, { stops: stopsAt(STREET, '31'), driverOrigin: origin, forcedFirstStopId: 'x' }),
    ).toBe('13');
  });

  it('prefers the stop ahead on a one-way street to the one just behind', () => {
    // 1 is nearer in a straight line; when a→b is one-way eastwards it is only reachable around the block.
    //
    //   d--------------c
    //   |              |
    //   a-1----0-----2-b
    const sketch = `
        d--------------c
        |              |
        |              |
        |              |
        a-1----0-----2-b
      `;
    const streets = (oneway: boolean) =>
      sketchGraph(
        sketch,
        [
          { path: 'ab', oneway, roadClass: 5 },
          { path: 'bcda', roadClass: 5 },
        ],
        20,
      );
    const plan = (graph: SketchGraph) =>
      planMissionRoute(
        new RoadRouter(graph.graph),
        request({ stops: stopsAt(graph, '12'), driverOrigin: graph.at('0') }),
      );

    expect(plan(streets(false)).orderedStops.map((stop) => stop.id)).toEqual(['1', '2']);
    const oneWay = streets(true);
    const oneWayPlan = plan(oneWay);
    expect(oneWayPlan.orderedStops.map((stop) => stop.id)).toEqual(['2', '1']);
    const back = oneWayPlan.orderedStops[1]!.legGeometry;
    const near = (p: LatLng) => back.some((q) => haversineMeters(p[0], p[1], q[0], q[1]) < 0.5);
    expect(near(oneWay.at('c')) && near(oneWay.at('d'))).toBe(true);
  });

  it('ranks an unreachable stop by its straight estimate made dearer', () => {
    // 2 lies on a separate road: 60 m in a straight line against 50 m by road to 1. Without the
    // surcharge for unreached stops 2 would come first.
    const islands = sketchGraph(
      `
        a----0----1----b





        f----2---------g
      `,
      [{ path: 'ab' }, { path: 'fg' }],
    );
    const straightTo2 = haversineMeters(...islands.at('0'), ...islands.at('2'));
    expect(straightTo2).toBeCloseTo(60, 0);
    expect(
      order(new RoadRouter(islands.graph), { stops: stopsAt(islands, '21'), driverOrigin: islands.at('0') }),
    ).toBe('12');
  });
});

describe('planMissionRoute', () => {
  const router = new RoadRouter(STREET.graph);

  it('returns stops without coordinates in input order with zero legs', () => {
    const plan = planMissionRoute(
      router,
      request({
        stops: [
          { id: 'x', lat: NaN, lng: 36.5 },
          { id: 'y', lat: 0, lng: 0 },
        ],
        driverOrigin: STREET.at('0'),
      }),
    );
    expect(plan).toEqual({
      orderedStops: [
        {
          id: 'x',
          routeOrder: 1,
          distanceFromPrevMeters: 0,
          durationFromPrevSeconds: 0,
          legGeometry: [],
          usedRoadNetwork: false,
        },
        {
          id: 'y',
          routeOrder: 2,
          distanceFromPrevMeters: 0,
          durationFromPrevSeconds: 0,
          legGeometry: [],
          usedRoadNetwork: false,
        },
      ],
      activeLegGeometry: [],
      remainingRouteGeometry: [],
      nextStopDistanceMeters: null,
      nextStopDurationSeconds: null,
      totalRemainingDistanceMeters: 0,
      totalRemainingDurationSeconds: 0,
      usedRoadNetwork: false,
    });
  });

  it('appends stops without coordinates after the routed ones and drops stops without an id', () => {
    const stops = [
      { id: 'late', lat: 200, lng: 36.5 },
      ...stopsAt(STREET, '2'),
      { id: 7, lat: STREET.at('1')[0], lng: STREET.at('1')[1] } as unknown as MissionStopInput,
      ...stopsAt(STREET, '1'),
    ];
    const plan = planMissionRoute(router, request({ stops, driverOrigin: STREET.at('0') }));
    expect(plan.orderedStops.map((stop) => [stop.id, stop.routeOrder])).toEqual([
      ['1', 1],
      ['2', 2],
      ['late', 3],
    ]);
    expect(plan.orderedStops[2]).toMatchObject({ distanceFromPrevMeters: 0, legGeometry: [] });
  });

  it('makes the first leg active when the driver position is known', () => {
    const plan = planMissionRoute(
      router,
      request({ stops: stopsAt(STREET, '123'), driverOrigin: STREET.at('0') }),
    );
    const [first, second, third] = plan.orderedStops;
    expect(first!.distanceFromPrevMeters).toBeCloseTo(30, 0);
    expect(second!.distanceFromPrevMeters).toBeCloseTo(60, 0);
    expect(third!.distanceFromPrevMeters).toBeCloseTo(50, 0);
    expect(plan.activeLegGeometry).toEqual(first!.legGeometry);
    expect(plan.nextStopDistanceMeters).toBe(first!.distanceFromPrevMeters);
    expect(plan.nextStopDurationSeconds).toBe(first!.durationFromPrevSeconds);
    expect(plan.remainingRouteGeometry[0]).toEqual(second!.legGeometry[0]);
    expect(plan.remainingRouteGeometry.at(-1)).toEqual(third!.legGeometry.at(-1));
    expect(plan.totalRemainingDistanceMeters).toBeCloseTo(140, 0);
    expect(plan.totalRemainingDurationSeconds).toBeCloseTo(
      first!.durationFromPrevSeconds + second!.durationFromPrevSeconds + third!.durationFromPrevSeconds,
      9,
    );
    expect(plan.usedRoadNetwork).toBe(true);
  });

  it('makes the leg into the second stop active without a driver position', () => {
    const plan = planMissionRoute(router, request({ stops: stopsAt(STREET, '123') }));
    const [first, second, third] = plan.orderedStops;
    expect(first).toMatchObject({
      id: '1',
      distanceFromPrevMeters: 0,
      legGeometry: [],
      usedRoadNetwork: true,
    });
    expect(plan.activeLegGeometry).toEqual(second!.legGeometry);
    expect(plan.nextStopDistanceMeters).toBe(second!.distanceFromPrevMeters);
    expect(plan.remainingRouteGeometry).toEqual(third!.legGeometry);
    expect(plan.totalRemainingDistanceMeters).toBeCloseTo(110, 0);
  });

  it('has no next stop for a single stop without a driver position', () => {
    const plan = planMissionRoute(new RoadRouter(), request({ stops: stopsAt(STREET, '1') }));
    expect(plan).toMatchObject({
      activeLegGeometry: [],
      nextStopDistanceMeters: null,
      nextStopDurationSeconds: null,
      usedRoadNetwork: false,
    });
  });

  it('plans straight legs without a graph', () => {
    const plan = planMissionRoute(
      new RoadRouter(),
      request({ stops: stopsAt(STREET, '21'), driverOrigin: STREET.at('0') }),
    );
    expect(plan.orderedStops.map((stop) => stop.id)).toEqual(['1', '2']);
    expect(plan.orderedStops[0]!.legGeometry).toEqual([STREET.at('0'), STREET.at('1')]);
    expect(plan.orderedStops[0]!.durationFromPrevSeconds).toBeCloseTo(30 / 9.5, 1);
    expect(plan.usedRoadNetwork).toBe(false);
  });
});

// Routing benchmark on the shipped graph: the router's legs and mission plans against ngraph.path's A*.
import console from 'node:console';
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { URL } from 'node:url';
import createGraph from 'ngraph.graph';
import ngraphPath from 'ngraph.path';
import { planMissionRoute } from '../../src/map/routing/missionPlan.ts';
import { loadGzippedRgf } from '../../src/map/routing/rgfReader.ts';
import { buildRoadGraph } from '../../src/map/routing/roadGraph.ts';
import { routeBetween } from '../../src/map/routing/routeBetween.ts';
import { RoadRouter } from '../../src/map/routing/roadRouter.ts';

const LEG_QUERIES = 1000;
const PLAN_CALLS = 50;
const PLAN_STOPS = 40;
// The baseline chain runs one A* per unplaced stop and step (820 per plan), so it gets fewer calls.
const BASELINE_PLAN_CALLS = 3;
const WARM_UP = 50;
const SEED = 20_260_518;
const FLAT_METERS_PER_DEGREE = 110_800;

function mulberry32(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function nodePoint(graph, node) {
  return [graph.nodeLatE6[node] / 1e6, graph.nodeLonE6[node] / 1e6];
}

/** The same graph for ngraph.path: one link per edge weighted by its cost, nodes carrying their position. */
function toNgraph(graph) {
  const ngraph = createGraph({ multigraph: true });
  for (let n = 0; n < graph.nodeCount; n++)
    ngraph.addNode(n, { lat: nodePoint(graph, n)[0], lng: nodePoint(graph, n)[1] });
  for (let e = 0; e < graph.edgeCount; e++)
    ngraph.addLink(graph.edgeFrom[e], graph.edgeTo[e], { costDs: graph.edgeCostDs[e] });
  return ngraph;
}

/** A* with the router's own heuristic, so both searches are steered alike. */
function ngraphFinder(ngraph, perMeter) {
  return ngraphPath.aStar(ngraph, {
    oriented: true,
    distance: (_from, _to, link) => link.data.costDs,
    heuristic: (from, to) => {
      const dy = from.data.lat - to.data.lat;
      const dx = (from.data.lng - to.data.lng) * Math.max(0.1, Math.cos((to.data.lat * Math.PI) / 180));
      return Math.floor(Math.sqrt(dx * dx + dy * dy) * FLAT_METERS_PER_DEGREE * perMeter);
    },
  });
}

function pathCost(ngraph, path) {
  let cost = 0;
  // ngraph.path returns the path from the target back to the source.
  for (let i = path.length - 1; i > 0; i--) {
    let cheapest = Infinity;
    ngraph.forEachLinkedNode(
      path[i].id,
      (node, link) => {
        if (node.id === path[i - 1].id && link.fromId === path[i].id)
          cheapest = Math.min(cheapest, link.data.costDs);
      },
      true,
    );
    cost += cheapest;
  }
  return cost;
}

/** Nearest-first by road with one A* per candidate, the plain way to order stops with a point-to-point search. */
function ngraphNearestFirst(ngraph, finder, stopNodes) {
  const placed = new Array(stopNodes.length).fill(false);
  let current = stopNodes[0];
  placed[0] = true;
  for (let step = 1; step < stopNodes.length; step++) {
    let best = -1;
    let bestCost = Infinity;
    for (let i = 0; i < stopNodes.length; i++) {
      if (placed[i]) continue;
      const path = finder.find(current, stopNodes[i]);
      const cost = path.length > 0 ? pathCost(ngraph, path) : Infinity;
      if (best < 0 || cost < bestCost) {
        best = i;
        bestCost = cost;
      }
    }
    placed[best] = true;
    current = stopNodes[best];
  }
}

function timeEach(items, run) {
  const times = [];
  for (const item of items) {
    const start = performance.now();
    run(item);
    times.push(performance.now() - start);
  }
  return times;
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { runs: times.length, median: percentile(sorted, 0.5), p95: percentile(sorted, 0.95) };
}

function printTable(rows) {
  const header = ['query', 'runs', 'median ms', 'p95 ms', 'ngraph / router (median)'];
  const lines = rows.map((row) => [
    row.name,
    String(row.runs),
    row.median.toFixed(3),
    row.p95.toFixed(3),
    row.ratio === undefined ? '' : `${row.ratio.toFixed(2)}×`,
  ]);
  const widths = header.map((title, i) => Math.max(title.length, ...lines.map((line) => line[i].length)));
  const format = (cells) =>
    cells.map((cell, i) => (i === 0 ? cell.padEnd(widths[i]) : cell.padStart(widths[i]))).join('  ');
  console.log(format(header));
  console.log(widths.map((width) => '-'.repeat(width)).join('  '));
  for (const line of lines) console.log(format(line));
}

export async function runRoutingBench() {
  const file = readFileSync(new URL('../../public/map/as_suwayda_roads.rgf', import.meta.url));
  const loadStart = performance.now();
  const graph = buildRoadGraph(await loadGzippedRgf(new Uint8Array(file)));
  const loadMs = performance.now() - loadStart;
  const router = new RoadRouter(graph);
  const ngraph = toNgraph(graph);
  const finder = ngraphFinder(ngraph, graph.heuristicDsPerMeter);
  const random = mulberry32(SEED);
  const randomNode = () => Math.floor(random() * graph.nodeCount);

  const legPairs = Array.from({ length: LEG_QUERIES + WARM_UP }, () => [randomNode(), randomNode()]);
  const legRequest = ([from, to]) => {
    const [fromLat, fromLng] = nodePoint(graph, from);
    const [toLat, toLng] = nodePoint(graph, to);
    return { fromLat, fromLng, toLat, toLng, headingDeg: null, speedKmh: 0 };
  };
  const planStops = Array.from({ length: PLAN_CALLS + 1 }, () =>
    Array.from({ length: PLAN_STOPS }, () => randomNode()),
  );
  const planRequest = (nodes) => ({
    stops: nodes.map((node, i) => ({
      id: `s${i}`,
      lat: nodePoint(graph, node)[0],
      lng: nodePoint(graph, node)[1],
    })),
    driverOrigin: null,
    smartNearestOrder: true,
    forcedFirstStopId: null,
    driverHeadingDeg: null,
    driverSpeedKmh: 0,
  });

  const [warmLegs, legs] = [legPairs.slice(0, WARM_UP), legPairs.slice(WARM_UP)];
  timeEach(warmLegs, (pair) => routeBetween(router, legRequest(pair)));
  timeEach(warmLegs, ([from, to]) => finder.find(from, to));
  planMissionRoute(router, planRequest(planStops[0]));

  const routerLegs = summary(timeEach(legs, (pair) => routeBetween(router, legRequest(pair))));
  const ngraphLegs = summary(timeEach(legs, ([from, to]) => finder.find(from, to)));
  const plans = planStops.slice(1);
  const routerPlans = summary(timeEach(plans, (nodes) => planMissionRoute(router, planRequest(nodes))));
  const ngraphPlans = summary(
    timeEach(plans.slice(0, BASELINE_PLAN_CALLS), (nodes) => ngraphNearestFirst(ngraph, finder, nodes)),
  );

  console.log(
    `Road graph: ${graph.nodeCount} nodes, ${graph.edgeCount} edges, loaded and indexed in ${loadMs.toFixed(0)} ms`,
  );
  printTable([
    {
      name: 'routeBetween (snap + A* + geometry)',
      ...routerLegs,
      ratio: ngraphLegs.median / routerLegs.median,
    },
    { name: 'ngraph.path A* (node to node)', ...ngraphLegs },
    {
      name: `planMission, ${PLAN_STOPS} stops, nearest-first`,
      ...routerPlans,
      ratio: ngraphPlans.median / routerPlans.median,
    },
    { name: `ngraph.path A* nearest-first, ${PLAN_STOPS} stops`, ...ngraphPlans },
  ]);
}

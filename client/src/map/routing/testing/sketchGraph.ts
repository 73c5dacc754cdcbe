// Road graphs drawn as ASCII sketches for tests. Lowercase letters are junctions, digits are
// query points off the junctions; one character is `cellMeters` wide and one line as tall, north up.
import { haversineMeters, type LatLng } from '../geometry';
import { loadUncompressedRgf } from '../rgfReader';
import { buildRoadGraph, type RoadGraph } from '../roadGraph';
import { encodeRgf, type RgfEdgeRecord, type RgfNode } from './rgfBytes';

export const SKETCH_ORIGIN: LatLng = [32.7, 36.56];
const METERS_PER_DEGREE = 111_195;

/** Speeds per road class in km/h, as the producer costs them. */
export const CLASS_SPEED_KMH = [0, 85, 65, 55, 45, 35, 25, 16, 10] as const;

export interface SketchWay {
  /** Junction letters in driving order; each pair of neighbours is one road piece. */
  path: string;
  oneway?: boolean;
  roadClass?: number;
  /** Letters drawn in the sketch that bend the piece without being junctions (one piece only). */
  via?: string;
}

export interface SketchGraph {
  graph: RoadGraph;
  /** The graph as an uncompressed RGF1 file. */
  file: Uint8Array;
  /** Coordinates of every letter and digit of the sketch. */
  at: (name: string) => LatLng;
  /** Index of a junction. */
  node: (name: string) => number;
}

export function parseSketch(sketch: string, cellMeters: number): Map<string, LatLng> {
  const points = new Map<string, LatLng>();
  const lines = sketch.split('\n');
  while (lines.length > 0 && lines[0]!.trim() === '') lines.shift();
  while (lines.length > 0 && lines[lines.length - 1]!.trim() === '') lines.pop();
  const drawn = lines.filter((line) => line.trim() !== '');
  const indent = Math.min(...drawn.map((line) => line.length - line.trimStart().length));
  const dLat = cellMeters / METERS_PER_DEGREE;
  const dLng = cellMeters / (METERS_PER_DEGREE * Math.cos((SKETCH_ORIGIN[0] * Math.PI) / 180));
  lines.forEach((line, row) => {
    [...line.slice(indent)].forEach((char, col) => {
      if (/[a-z0-9]/.test(char))
        points.set(char, [SKETCH_ORIGIN[0] - row * dLat, SKETCH_ORIGIN[1] + col * dLng]);
    });
  });
  return points;
}

function toE6([lat, lng]: LatLng): RgfNode {
  return { latE6: Math.trunc(lat * 1e6), lonE6: Math.trunc(lng * 1e6) };
}

export function sketchGraph(sketch: string, ways: SketchWay[], cellMeters = 10): SketchGraph {
  const points = parseSketch(sketch, cellMeters);
  const at = (name: string): LatLng => {
    const point = points.get(name);
    if (!point) throw new Error(`sketch has no point ${name}`);
    return point;
  };
  const junctions = [...new Set(ways.flatMap((way) => [...way.path]))].sort();
  const node = (name: string): number => {
    const index = junctions.indexOf(name);
    if (index < 0) throw new Error(`sketch has no junction ${name}`);
    return index;
  };
  const nodes = junctions.map((name) => toE6(at(name)));
  const polys: RgfNode[][] = [];
  const edges: RgfEdgeRecord[] = [];
  for (const way of ways) {
    const roadClass = way.roadClass ?? 6;
    const speedMs = CLASS_SPEED_KMH[roadClass]! / 3.6;
    for (let i = 0; i + 1 < way.path.length; i++) {
      const from = node(way.path[i]!);
      const to = node(way.path[i + 1]!);
      const shape = [...(way.via ?? '')].map((name) => toE6(at(name)));
      const line = [nodes[from]!, ...shape, nodes[to]!];
      let distM = 0;
      for (let k = 1; k < line.length; k++) {
        distM += haversineMeters(
          line[k - 1]!.latE6 / 1e6,
          line[k - 1]!.lonE6 / 1e6,
          line[k]!.latE6 / 1e6,
          line[k]!.lonE6 / 1e6,
        );
      }
      const costDs = Math.round((distM / speedMs) * 10);
      const poly = polys.length;
      polys.push(shape);
      const record = { distM: Math.round(distM), costDs, roadClass };
      edges.push({ from, to, polyRef: poly, ...record });
      if (!way.oneway) edges.push({ from: to, to: from, polyRef: -poly - 1, ...record });
    }
  }
  edges.sort((a, b) => a.from - b.from);
  const file = encodeRgf({ nodes, polys, edges });
  return { graph: buildRoadGraph(loadUncompressedRgf(file)), file, at, node };
}

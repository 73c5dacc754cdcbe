import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { loadGzippedRgf, loadUncompressedRgf } from './rgfReader';
import { buildRoadGraph, edgePoints } from './roadGraph';
import { encodeRgf, gzipBytes, type RgfContent } from './testing/rgfBytes';

// Three junctions in a row; poly 0 bends through two shape points, poly 1 is straight.
//
//   n0 ~~(s0, s1)~~ n1 ------ n2
function smallGraph(): RgfContent {
  return {
    nodes: [
      { latE6: 32_700_000, lonE6: 36_560_000 },
      { latE6: 32_701_000, lonE6: 36_562_000 },
      { latE6: 32_701_000, lonE6: 36_564_000 },
    ],
    polys: [
      [
        { latE6: 32_700_300, lonE6: 36_560_500 },
        { latE6: 32_700_700, lonE6: 36_561_500 },
      ],
      [],
    ],
    edges: [
      { from: 0, to: 1, distM: 240, costDs: 346, polyRef: 0, roadClass: 6 },
      { from: 1, to: 0, distM: 240, costDs: 346, polyRef: -1, roadClass: 6 },
      { from: 1, to: 2, distM: 187, costDs: 270, polyRef: 1, roadClass: 6 },
      { from: 2, to: 1, distM: 187, costDs: 270, polyRef: -2, roadClass: 6 },
    ],
  };
}

const EDGE_TABLE_START = 24 + 3 * 8 + 2 * 2 + 2 * 8;

function withEdge(index: number, change: Partial<RgfContent['edges'][number]>): RgfContent {
  const content = smallGraph();
  content.edges[index] = { ...content.edges[index]!, ...change };
  return content;
}

describe('loadUncompressedRgf', () => {
  it('reads every table into flat arrays', () => {
    const graph = loadUncompressedRgf(encodeRgf(smallGraph()));
    expect([graph.nodeCount, graph.polyCount, graph.edgeCount]).toEqual([3, 2, 4]);
    expect([...graph.nodeLatE6]).toEqual([32_700_000, 32_701_000, 32_701_000]);
    expect([...graph.nodeLonE6]).toEqual([36_560_000, 36_562_000, 36_564_000]);
    expect([...graph.polyStart]).toEqual([0, 2, 2]);
    expect([...graph.shapeLatE6]).toEqual([32_700_300, 32_700_700]);
    expect([...graph.shapeLonE6]).toEqual([36_560_500, 36_561_500]);
    expect([...graph.headOffset]).toEqual([0, 1, 3, 4]);
    expect([...graph.edgeFrom]).toEqual([0, 1, 1, 2]);
    expect([...graph.edgeTo]).toEqual([1, 0, 2, 1]);
    expect([...graph.edgeDistM]).toEqual([240, 240, 187, 187]);
    expect([...graph.edgeCostDs]).toEqual([346, 346, 270, 270]);
    expect([...graph.edgePolyRef]).toEqual([0, -1, 1, -2]);
    expect([...graph.edgeClass]).toEqual([6, 6, 6, 6]);
  });

  it('walks a poly backwards for a negative reference and straight for an empty poly', () => {
    const graph = loadUncompressedRgf(encodeRgf(smallGraph()));
    expect(edgePoints(graph, 0)).toEqual([
      [32.7, 36.56],
      [32.7003, 36.5605],
      [32.7007, 36.5615],
      [32.701, 36.562],
    ]);
    expect(edgePoints(graph, 1)).toEqual([
      [32.701, 36.562],
      [32.7007, 36.5615],
      [32.7003, 36.5605],
      [32.7, 36.56],
    ]);
    expect(edgePoints(graph, 2)).toEqual([
      [32.701, 36.562],
      [32.701, 36.564],
    ]);
  });

  it('ignores bytes after the edge table', () => {
    const bytes = encodeRgf(smallGraph());
    const padded = new Uint8Array(bytes.length + 7);
    padded.set(bytes);
    padded.fill(0xff, bytes.length);
    expect(loadUncompressedRgf(padded).edgeCount).toBe(4);
  });

  it('reads a graph that does not start at the beginning of its buffer', () => {
    const bytes = encodeRgf(smallGraph());
    const framed = new Uint8Array(bytes.length + 3);
    framed.set(bytes, 3);
    expect(loadUncompressedRgf(framed.subarray(3)).nodeCount).toBe(3);
  });

  const cut = (length: number) => () => encodeRgf(smallGraph()).slice(0, length);
  const patch = (offset: number, value: number) => () => {
    const bytes = encodeRgf(smallGraph());
    new DataView(bytes.buffer).setInt32(offset, value);
    return bytes;
  };
  const failures: [string, () => Uint8Array, string][] = [
    ['a file shorter than its header', cut(23), 'Truncated RGF header'],
    [
      'another magic',
      () => {
        const bytes = encodeRgf(smallGraph());
        bytes.set([0x52, 0x47, 0x46, 0x32]);
        return bytes;
      },
      'Invalid RGF magic: RGF2',
    ],
    ['version 2', () => encodeRgf({ ...smallGraph(), version: 2 }), 'Unsupported RGF version: 2'],
    ['a negative node count', patch(8, -1), 'Invalid RGF section counts'],
    ['a negative poly count', patch(12, -1), 'Invalid RGF section counts'],
    ['a negative edge count', patch(16, -5), 'Invalid RGF section counts'],
    ['a negative shape point count', patch(20, -1), 'Invalid RGF section counts'],
    ['too many nodes', patch(8, 2_000_001), 'Invalid RGF section counts'],
    ['too many polys', patch(12, 2_000_001), 'Invalid RGF section counts'],
    ['too many edges', patch(16, 5_000_001), 'Invalid RGF section counts'],
    ['too many shape points', patch(20, 20_000_001), 'Invalid RGF section counts'],
    ['a file cut inside the edge table', cut(EDGE_TABLE_START + 21 * 3 + 10), 'Truncated RGF payload'],
    ['a file cut inside the node table', cut(30), 'Truncated RGF payload'],
    ['an edge count above the edges present', patch(16, 5), 'Truncated RGF payload'],
    [
      // The header claims one shape point, the first poly holds two; the size check still passes.
      'polys holding more points than the header counts',
      patch(20, 1),
      'RGF polygon shape point overflow',
    ],
    [
      'an edge to a missing node',
      () => encodeRgf(withEdge(3, { to: 3 })),
      'RGF edge node index out of bounds',
    ],
    [
      'an edge from a negative node',
      () => encodeRgf(withEdge(0, { from: -1 })),
      'RGF edge node index out of bounds',
    ],
    [
      'edges out of start-node order',
      () => {
        const content = smallGraph();
        [content.edges[0], content.edges[2]] = [content.edges[2]!, content.edges[0]!];
        return encodeRgf(content);
      },
      'RGF edge CSR order violation',
    ],
    [
      'a forward reference past the last poly',
      () => encodeRgf(withEdge(2, { polyRef: 2 })),
      'RGF edge polygon reference out of bounds',
    ],
    [
      'a backward reference past the last poly',
      () => encodeRgf(withEdge(3, { polyRef: -3 })),
      'RGF edge polygon reference out of bounds',
    ],
    ['a negative length', () => encodeRgf(withEdge(1, { distM: -1 })), 'RGF negative edge weight'],
    ['a negative cost', () => encodeRgf(withEdge(2, { costDs: -1 })), 'RGF negative edge weight'],
  ];

  it.each(failures)('rejects %s', (_name, bytes, message) => {
    expect(() => loadUncompressedRgf(bytes())).toThrow(new Error(message));
  });
});

describe('loadGzippedRgf', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('parses raw RGF1 bytes without decompressing them', async () => {
    vi.stubGlobal('DecompressionStream', undefined);
    const graph = await loadGzippedRgf(encodeRgf(smallGraph()));
    expect(graph.edgeCount).toBe(4);
  });

  it('decompresses a gzip stream before parsing it', async () => {
    const graph = await loadGzippedRgf(await gzipBytes(encodeRgf(smallGraph())));
    expect([...graph.headOffset]).toEqual([0, 1, 3, 4]);
  });

  it('fails without a decompression stream on compressed bytes', async () => {
    const gzipped = await gzipBytes(encodeRgf(smallGraph()));
    vi.stubGlobal('DecompressionStream', undefined);
    await expect(loadGzippedRgf(gzipped)).rejects.toThrow('decompression_stream_unsupported');
  });

  it('passes on the reader failure of a decompressed file', async () => {
    await expect(loadGzippedRgf(await gzipBytes(encodeRgf({ ...smallGraph(), version: 3 })))).rejects.toThrow(
      'Unsupported RGF version: 3',
    );
  });

  it('loads the shipped road graph', async () => {
    const file = readFileSync(new URL('../../../public/map/as_suwayda_roads.rgf', import.meta.url));
    const graph = await loadGzippedRgf(new Uint8Array(file));
    expect([graph.nodeCount, graph.polyCount, graph.edgeCount]).toEqual([19_826, 27_411, 53_640]);
    expect(graph.headOffset[graph.nodeCount]).toBe(53_640);
    expect(graph.polyStart[graph.polyCount]).toBe(53_240);
    const road = buildRoadGraph(graph);
    expect(road.heuristicDsPerMeter).toBeGreaterThan(0);
    const indexedPolys = new Set([...road.gridCells.values()].flat());
    expect(indexedPolys.size).toBe(graph.polyCount);
  });
});

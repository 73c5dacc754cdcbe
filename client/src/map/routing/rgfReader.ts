// Reader of the RGF1 road graph: a big-endian binary CSR graph, usually served gzip-compressed.

export interface RgfGraph {
  nodeCount: number;
  polyCount: number;
  edgeCount: number;
  nodeLatE6: Int32Array;
  nodeLonE6: Int32Array;
  /** polyCount + 1 entries: where each poly's points begin in the shape arrays; the last is the total. */
  polyStart: Int32Array;
  shapeLatE6: Int32Array;
  shapeLonE6: Int32Array;
  /** nodeCount + 1 prefix sums: the edges leaving node n are headOffset[n] up to headOffset[n + 1]. */
  headOffset: Int32Array;
  edgeFrom: Int32Array;
  edgeTo: Int32Array;
  edgeDistM: Int32Array;
  edgeCostDs: Int32Array;
  edgePolyRef: Int32Array;
  edgeClass: Int8Array;
}

const HEADER_BYTES = 24;
const EDGE_BYTES = 21;
const MAX_NODES = 2_000_000;
const MAX_POLYS = 2_000_000;
const MAX_EDGES = 5_000_000;
const MAX_SHAPE_POINTS = 20_000_000;

function startsWithMagic(bytes: Uint8Array): boolean {
  return (
    bytes.length >= 4 && bytes[0] === 0x52 && bytes[1] === 0x47 && bytes[2] === 0x46 && bytes[3] === 0x31
  );
}

async function gunzip(bytes: Uint8Array): Promise<Uint8Array> {
  const stream = new Blob([bytes as Uint8Array<ArrayBuffer>])
    .stream()
    .pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

/** Reads a served graph file: raw RGF1 as it is, anything else through gzip. */
export async function loadGzippedRgf(bytes: Uint8Array): Promise<RgfGraph> {
  if (startsWithMagic(bytes)) return loadUncompressedRgf(bytes);
  if (typeof DecompressionStream !== 'function') throw new Error('decompression_stream_unsupported');
  return loadUncompressedRgf(await gunzip(bytes));
}

/** Validates and parses raw RGF1 bytes; throws with the reason on the first fault. */
export function loadUncompressedRgf(bytes: Uint8Array): RgfGraph {
  if (bytes.length < HEADER_BYTES) throw new Error('Truncated RGF header');
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (!startsWithMagic(bytes)) {
    throw new Error('Invalid RGF magic: ' + String.fromCharCode(...bytes.subarray(0, 4)));
  }
  const version = view.getInt32(4);
  if (version !== 1) throw new Error(`Unsupported RGF version: ${version}`);
  const nodeCount = view.getInt32(8);
  const polyCount = view.getInt32(12);
  const edgeCount = view.getInt32(16);
  const shapePointCount = view.getInt32(20);
  if (
    nodeCount < 0 ||
    polyCount < 0 ||
    edgeCount < 0 ||
    shapePointCount < 0 ||
    nodeCount > MAX_NODES ||
    polyCount > MAX_POLYS ||
    edgeCount > MAX_EDGES ||
    shapePointCount > MAX_SHAPE_POINTS
  ) {
    throw new Error('Invalid RGF section counts');
  }
  const minimumBytes =
    HEADER_BYTES + 8 * nodeCount + 2 * polyCount + 8 * shapePointCount + EDGE_BYTES * edgeCount;
  if (minimumBytes > bytes.length) throw new Error('Truncated RGF payload');

  let offset = HEADER_BYTES;
  const nodeLatE6 = new Int32Array(nodeCount);
  const nodeLonE6 = new Int32Array(nodeCount);
  for (let n = 0; n < nodeCount; n++, offset += 8) {
    nodeLatE6[n] = view.getInt32(offset);
    nodeLonE6[n] = view.getInt32(offset + 4);
  }

  const polyStart = new Int32Array(polyCount + 1);
  const shapeLatE6 = new Int32Array(shapePointCount);
  const shapeLonE6 = new Int32Array(shapePointCount);
  let pointTotal = 0;
  for (let p = 0; p < polyCount; p++) {
    if (offset + 2 > bytes.length) throw new Error('Truncated RGF polygon header');
    const pointCount = view.getUint16(offset);
    offset += 2;
    if (pointTotal + pointCount > shapePointCount || offset + 8 * pointCount > bytes.length) {
      throw new Error('RGF polygon shape point overflow');
    }
    polyStart[p] = pointTotal;
    for (let i = 0; i < pointCount; i++, offset += 8) {
      shapeLatE6[pointTotal + i] = view.getInt32(offset);
      shapeLonE6[pointTotal + i] = view.getInt32(offset + 4);
    }
    pointTotal += pointCount;
  }
  polyStart[polyCount] = pointTotal;

  if (offset + EDGE_BYTES * edgeCount > bytes.length) throw new Error('Truncated RGF edge table');
  const edgeFrom = new Int32Array(edgeCount);
  const edgeTo = new Int32Array(edgeCount);
  const edgeDistM = new Int32Array(edgeCount);
  const edgeCostDs = new Int32Array(edgeCount);
  const edgePolyRef = new Int32Array(edgeCount);
  const edgeClass = new Int8Array(edgeCount);
  const headOffset = new Int32Array(nodeCount + 1);
  let previousFrom = 0;
  for (let e = 0; e < edgeCount; e++, offset += EDGE_BYTES) {
    const from = view.getInt32(offset);
    const to = view.getInt32(offset + 4);
    const distM = view.getInt32(offset + 8);
    const costDs = view.getInt32(offset + 12);
    const polyRef = view.getInt32(offset + 16);
    if (from < 0 || from >= nodeCount || to < 0 || to >= nodeCount) {
      throw new Error('RGF edge node index out of bounds');
    }
    if (from < previousFrom) throw new Error('RGF edge CSR order violation');
    const poly = polyRef >= 0 ? polyRef : -polyRef - 1;
    if (poly >= polyCount) throw new Error('RGF edge polygon reference out of bounds');
    if (distM < 0 || costDs < 0) throw new Error('RGF negative edge weight');
    previousFrom = from;
    edgeFrom[e] = from;
    edgeTo[e] = to;
    edgeDistM[e] = distM;
    edgeCostDs[e] = costDs;
    edgePolyRef[e] = polyRef;
    edgeClass[e] = view.getInt8(offset + 20);
    headOffset[from + 1]! += 1;
  }
  for (let n = 0; n < nodeCount; n++) headOffset[n + 1]! += headOffset[n]!;

  return {
    nodeCount,
    polyCount,
    edgeCount,
    nodeLatE6,
    nodeLonE6,
    polyStart,
    shapeLatE6,
    shapeLonE6,
    headOffset,
    edgeFrom,
    edgeTo,
    edgeDistM,
    edgeCostDs,
    edgePolyRef,
    edgeClass,
  };
}

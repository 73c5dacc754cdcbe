// Writes small RGF1 files for tests, so every graph a test uses goes through the real reader.

export interface RgfNode {
  latE6: number;
  lonE6: number;
}

export interface RgfEdgeRecord {
  from: number;
  to: number;
  distM: number;
  costDs: number;
  polyRef: number;
  roadClass: number;
}

export interface RgfContent {
  version?: number;
  nodes: RgfNode[];
  /** Intermediate shape points of each poly. */
  polys: RgfNode[][];
  edges: RgfEdgeRecord[];
  /** Header counts to write instead of the true ones. */
  counts?: Partial<Record<'nodeCount' | 'polyCount' | 'edgeCount' | 'shapePointCount', number>>;
}

export function encodeRgf(content: RgfContent): Uint8Array {
  const shapePoints = content.polys.reduce((sum, poly) => sum + poly.length, 0);
  const size =
    24 + 8 * content.nodes.length + 2 * content.polys.length + 8 * shapePoints + 21 * content.edges.length;
  const bytes = new Uint8Array(size);
  const view = new DataView(bytes.buffer);
  bytes.set([0x52, 0x47, 0x46, 0x31]);
  view.setInt32(4, content.version ?? 1);
  view.setInt32(8, content.counts?.nodeCount ?? content.nodes.length);
  view.setInt32(12, content.counts?.polyCount ?? content.polys.length);
  view.setInt32(16, content.counts?.edgeCount ?? content.edges.length);
  view.setInt32(20, content.counts?.shapePointCount ?? shapePoints);
  let offset = 24;
  for (const node of content.nodes) {
    view.setInt32(offset, node.latE6);
    view.setInt32(offset + 4, node.lonE6);
    offset += 8;
  }
  for (const poly of content.polys) {
    view.setUint16(offset, poly.length);
    offset += 2;
    for (const point of poly) {
      view.setInt32(offset, point.latE6);
      view.setInt32(offset + 4, point.lonE6);
      offset += 8;
    }
  }
  for (const edge of content.edges) {
    view.setInt32(offset, edge.from);
    view.setInt32(offset + 4, edge.to);
    view.setInt32(offset + 8, edge.distM);
    view.setInt32(offset + 12, edge.costDs);
    view.setInt32(offset + 16, edge.polyRef);
    view.setInt8(offset + 20, edge.roadClass);
    offset += 21;
  }
  return bytes;
}

export async function gzipBytes(bytes: Uint8Array): Promise<Uint8Array> {
  const stream = new Blob([bytes as Uint8Array<ArrayBuffer>])
    .stream()
    .pipeThrough(new CompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The offline map's files, all served by the page's own origin, and the tests that tell a real
// map file from the HTML page a server answers a missing path with.

export const OFFLINE_MAP_CACHE = 'zelvora-offline-map-assets-v1';

export const PMTILES_PATH = '/map/as_suwayda.pmtiles';
export const WORKER_PATH = '/map/maplibre-gl-worker.mjs';
export const RTL_PLUGIN_PATH = '/map/rtl-text.js';
export const GAZETTEER_ASSET_PATH = '/map/as_suwayda_gazetteer.json';
export const ROAD_GRAPH_PATH = '/map/as_suwayda_roads.rgf';

/** The key the archive is registered under, and the URL the style names it by. */
export const SUWAYDA_ARCHIVE_KEY = 'zv-suwayda-offline';
export const SUWAYDA_PMTILES_URL = `pmtiles://${SUWAYDA_ARCHIVE_KEY}`;

export const PMTILES_CONTENT_TYPE = 'application/vnd.pmtiles';

export const CORE_ASSETS = [
  PMTILES_PATH,
  WORKER_PATH,
  RTL_PLUGIN_PATH,
  GAZETTEER_ASSET_PATH,
  ROAD_GRAPH_PATH,
] as const;

export const FONT_STACKS = ['Noto Sans Regular', 'Noto Sans Medium'] as const;

const ALL_RANGES = [
  '0-255',
  '256-511',
  '1536-1791',
  '1792-2047',
  '2048-2303',
  '8192-8447',
  '64256-64511',
  '64512-64767',
  '64768-65023',
  '65024-65279',
  '65280-65535',
];
/** The ranges the runtime itself asks to keep: Latin extensions, Arabic supplements, forms. */
const RUNTIME_RANGES = ['256-511', '1792-2047', '2048-2303', '64256-64511', '65280-65535'];

export const glyphPath = (stack: string, range: string) => `/map/fonts/${stack}/${range}.pbf`;

const glyphsOf = (ranges: readonly string[]) =>
  FONT_STACKS.flatMap((stack) => ranges.map((range) => glyphPath(stack, range)));

/** The core assets followed by the 22 glyph files. */
export const FULL_ASSET_LIST: readonly string[] = [...CORE_ASSETS, ...glyphsOf(ALL_RANGES)];

/** What the cache is filled with: the full list and the runtime's own glyphs, without repeats. */
export const PREWARM_ASSETS: readonly string[] = [
  ...new Set([...FULL_ASSET_LIST, ...glyphsOf(RUNTIME_RANGES)]),
];

const PMTILES_HEADER_BYTES = 127;
const MAGIC = 'PMTiles';

/** At least a whole header, the seven letters "PMTiles", and version 3 (or 2). */
export function hasValidPmtilesHeader(bytes: ArrayBuffer | Uint8Array | null | undefined): boolean {
  if (!bytes) return false;
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  if (view.byteLength < PMTILES_HEADER_BYTES) return false;
  for (let index = 0; index < MAGIC.length; index += 1) {
    if (view[index] !== MAGIC.charCodeAt(index)) return false;
  }
  return view[7] === 3 || view[7] === 2;
}

export function isHtmlResponse(response: Pick<Response, 'headers'>): boolean {
  const type = (response.headers.get('content-type') ?? '').toLowerCase();
  return type.includes('text/html') || type.includes('application/xhtml');
}

/** OK and not an HTML page standing in for the file. */
export function isUsableResponse(response: Pick<Response, 'ok' | 'headers'> | undefined): boolean {
  return response !== undefined && response.ok && !isHtmlResponse(response);
}

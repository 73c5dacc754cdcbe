// Opens the shipped map files the way the client does: the tile archive through the pmtiles
// reader, every tile through @mapbox/vector-tile, the place list by the rules of the client's
// gazetteer loader, the road graph's container and the glyph files.
//
//   npm ci && npm test              (checks ../../client/public/map)
//   MAP_DIR=<folder> npm test       (checks another output folder)

import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';

import { VectorTile } from '@mapbox/vector-tile';
import { PbfReader } from 'pbf';
import { Compression, PMTiles, TileType } from 'pmtiles';

const here = dirname(fileURLToPath(import.meta.url));
const mapDir = resolve(process.env.MAP_DIR ?? join(here, '../../client/public/map'));

// The base style's source layers, and the kind values its filters pick out of them.
const styleLayers = [
  'land',
  'water_polygons',
  'water_lines',
  'buildings',
  'boundaries',
  'streets',
  'street_labels',
  'pois',
  'place_labels',
];
const styleKinds = {
  land: [
    'residential',
    'commercial',
    'industrial',
    'retail',
    'forest',
    'park',
    'meadow',
    'grass',
    'orchard',
    'vineyard',
    'farmland',
    'scrub',
  ],
  streets: [
    'track',
    'path',
    'footway',
    'residential',
    'unclassified',
    'service',
    'living_street',
    'pedestrian',
    'tertiary',
    'tertiary_link',
    'secondary',
    'secondary_link',
    'primary',
    'primary_link',
    'trunk',
    'trunk_link',
    'motorway',
    'motorway_link',
  ],
  place_labels: ['village', 'hamlet', 'suburb', 'quarter', 'neighbourhood', 'locality', 'town', 'city'],
};
// Every kind value the schema allows in each layer that has one.
const schemaKinds = {
  land: new Set([
    'forest',
    'grass',
    'meadow',
    'orchard',
    'vineyard',
    'allotments',
    'cemetery',
    'grave_yard',
    'village_green',
    'recreation_ground',
    'greenhouse_horticulture',
    'plant_nursery',
    'sand',
    'beach',
    'heath',
    'scrub',
    'grassland',
    'bare_rock',
    'scree',
    'shingle',
    'swamp',
    'bog',
    'string_bog',
    'wet_meadow',
    'marsh',
    'golf_course',
    'park',
    'garden',
    'playground',
    'miniature_golf',
    'residential',
    'industrial',
    'commercial',
    'garages',
    'retail',
    'railway',
    'landfill',
    'quarry',
    'brownfield',
    'greenfield',
    'farmyard',
    'farmland',
  ]),
  water_polygons: new Set(['glacier', 'water', 'river', 'reservoir', 'basin', 'dock', 'canal']),
  water_lines: new Set(['canal', 'river', 'stream', 'ditch']),
  streets: new Set([
    'motorway',
    'trunk',
    'primary',
    'secondary',
    'tertiary',
    'unclassified',
    'residential',
    'busway',
    'bus_guideway',
    'living_street',
    'service',
    'pedestrian',
    'track',
    'footway',
    'steps',
    'path',
    'cycleway',
    'bridleway',
    'runway',
    'taxiway',
    'rail',
    'narrow_gauge',
    'tram',
    'light_rail',
    'funicular',
    'subway',
    'monorail',
  ]),
  place_labels: new Set([
    'capital',
    'state_capital',
    'city',
    'town',
    'village',
    'hamlet',
    'suburb',
    'quarter',
    'neighbourhood',
    'isolated_dwelling',
    'farm',
    'island',
    'locality',
  ]),
};

const bounds = { minLon: 36.2, minLat: 32.2, maxLon: 37.35, maxLat: 33.05 };

function memorySource(bytes) {
  return {
    getKey: () => 'zv-suwayda-offline',
    getBytes: async (offset, length) => ({
      data: bytes.buffer.slice(bytes.byteOffset + offset, bytes.byteOffset + offset + length),
    }),
  };
}

function tileRange(z) {
  const n = 2 ** z;
  const x = (lon) => Math.floor(((lon + 180) / 360) * n);
  const y = (lat) => {
    const r = (lat * Math.PI) / 180;
    return Math.floor(((1 - Math.log(Math.tan(r) + 1 / Math.cos(r)) / Math.PI) / 2) * n);
  };
  return { x0: x(bounds.minLon), x1: x(bounds.maxLon), y0: y(bounds.maxLat), y1: y(bounds.minLat) };
}

test('the tile archive opens with the pmtiles reader and every tile decodes', async () => {
  const archive = new PMTiles(memorySource(readFileSync(join(mapDir, 'as_suwayda.pmtiles'))));
  const header = await archive.getHeader();
  assert.equal(header.specVersion, 3);
  assert.equal(header.tileType, TileType.Mvt);
  assert.equal(header.tileCompression, Compression.Gzip);
  assert.equal(header.internalCompression, Compression.Gzip);
  assert.equal(header.clustered, true);
  assert.equal(header.minZoom, 0);
  assert.equal(header.maxZoom, 14);
  for (const key of Object.keys(bounds)) assert.ok(Math.abs(header[key] - bounds[key]) < 1e-6, key);
  assert.ok(Math.abs(header.centerLon - 36.775) < 1e-6);
  assert.ok(Math.abs(header.centerLat - 32.625) < 1e-6);
  assert.equal(header.centerZoom, 9);

  const metadata = await archive.getMetadata();
  assert.deepEqual(metadata.vector_layers.map((l) => l.id).sort(), [...styleLayers].sort());
  assert.match(metadata.attribution, /synthetic/i);

  const seenLayers = new Set();
  const seenKinds = {};
  const zooms = new Set();
  let tiles = 0;
  for (let z = header.minZoom; z <= header.maxZoom; z++) {
    const { x0, x1, y0, y1 } = tileRange(z);
    for (let x = x0; x <= x1; x++) {
      for (let y = y0; y <= y1; y++) {
        const tile = await archive.getZxy(z, x, y);
        if (!tile) continue;
        tiles++;
        zooms.add(z);
        const vt = new VectorTile(new PbfReader(new Uint8Array(tile.data)));
        const names = Object.keys(vt.layers);
        assert.ok(names.length > 0, `tile ${z}/${x}/${y} has no layers`);
        for (const name of names) {
          assert.ok(styleLayers.includes(name), `tile ${z}/${x}/${y} has layer ${name}`);
          seenLayers.add(name);
          const layer = vt.layers[name];
          for (let i = 0; i < layer.length; i++) {
            const feature = layer.feature(i);
            assert.ok(feature.loadGeometry().length > 0, `empty geometry in ${name} ${z}/${x}/${y}`);
            const kind = feature.properties.kind;
            if (schemaKinds[name]) {
              assert.ok(schemaKinds[name].has(kind), `${name} kind ${kind} in ${z}/${x}/${y}`);
              (seenKinds[name] ??= new Set()).add(kind);
            }
          }
        }
      }
    }
  }
  assert.equal(tiles, header.numAddressedTiles, 'tiles outside the bounds or missing from the directory');
  assert.deepEqual(
    [...zooms].sort((a, b) => a - b),
    [...Array(15).keys()],
  );
  assert.deepEqual([...seenLayers].sort(), [...styleLayers].sort());
  for (const [layer, kinds] of Object.entries(styleKinds)) {
    assert.ok(
      kinds.some((k) => seenKinds[layer]?.has(k)),
      `no ${layer} feature for the style`,
    );
  }
});

test("the place list passes the client's loader rules, the city first", () => {
  const places = JSON.parse(readFileSync(join(mapDir, 'as_suwayda_gazetteer.json'), 'utf8'));
  assert.ok(Array.isArray(places) && places.length > 0);
  const districts = new Set(['منطقة السويداء', 'منطقة شهبا', 'منطقة صلخد']);
  for (const p of places) {
    assert.equal(typeof p.nameAr, 'string');
    assert.ok(p.nameAr.length > 0);
    assert.ok(Number.isFinite(p.lat) && Number.isFinite(p.lon) && !(p.lat === 0 && p.lon === 0));
    assert.equal(typeof p.nameEn, 'string');
    assert.ok(districts.has(p.district), p.district);
    assert.ok(typeof p.subdistrict === 'string' && p.subdistrict.length > 0);
    assert.ok(['city', 'town', 'village'].includes(p.type));
    assert.equal(Math.round(p.lat * 1e4) / 1e4, p.lat);
    assert.equal(Math.round(p.lon * 1e4) / 1e4, p.lon);
  }
  assert.deepEqual(places[0], {
    nameAr: 'السويداء',
    nameEn: 'As-Suwayda',
    lat: 32.7089,
    lon: 36.5695,
    district: 'منطقة السويداء',
    subdistrict: 'مركز السويداء',
    type: 'city',
  });
  assert.deepEqual(new Set(places.map((p) => p.district)), districts);
});

test('the road graph is a gzip stream holding an RGF1 graph', () => {
  const bytes = readFileSync(join(mapDir, 'as_suwayda_roads.rgf'));
  assert.deepEqual([...bytes.subarray(0, 2)], [0x1f, 0x8b]);
  const graph = gunzipSync(bytes);
  assert.equal(graph.toString('latin1', 0, 4), 'RGF1');
  assert.equal(graph.readInt32BE(4), 1);
  const [nodes, polys, edges, shapes] = [8, 12, 16, 20].map((o) => graph.readInt32BE(o));
  let offset = 24 + 8 * nodes;
  for (let p = 0; p < polys; p++) offset += 2 + 8 * graph.readUInt16BE(offset);
  assert.equal(graph.length, offset + 21 * edges);
  assert.ok(shapes >= 0);
});

test('the 22 glyph ranges of both font stacks are there', () => {
  const ranges = [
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
  for (const stack of ['Noto Sans Regular', 'Noto Sans Medium']) {
    for (const range of ranges) {
      assert.ok(existsSync(join(mapDir, 'fonts', stack, `${range}.pbf`)), `${stack}/${range}`);
    }
  }
});

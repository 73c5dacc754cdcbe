import { describe, expect, it } from 'vitest';
import { memorySource, readArchiveBytes } from './archive';
import { PMTILES_PATH } from './mapAssets';
import { archiveBytes, fakeAssets, HTML_PAGE } from './testing/fakeAssets';

const ARCHIVE = { body: archiveBytes(3), type: 'application/vnd.pmtiles' };

describe('readArchiveBytes', () => {
  it('uses a valid cached archive without fetching', async () => {
    const assets = fakeAssets({});
    assets.store(PMTILES_PATH, ARCHIVE);
    const bytes = await readArchiveBytes(assets.env);
    expect(new Uint8Array(bytes)).toEqual(archiveBytes(3));
    expect(assets.fetched).toEqual([]);
  });

  it.each([
    ['an HTML page', { body: HTML_PAGE, type: 'text/html' }],
    ['an archive stored as an HTML answer', { body: archiveBytes(3), type: 'text/html' }],
    ['a damaged archive', { body: archiveBytes(1), type: 'application/vnd.pmtiles' }],
    ['a failed answer', { body: archiveBytes(3), type: 'application/vnd.pmtiles', status: 500 }],
  ])('deletes a cached copy that is %s, fetches again and stores the archive', async (_name, bad) => {
    const assets = fakeAssets({ [PMTILES_PATH]: ARCHIVE });
    assets.store(PMTILES_PATH, bad);
    const bytes = await readArchiveBytes(assets.env);
    expect(hasMagic(bytes)).toBe(true);
    expect(assets.deleted).toEqual([PMTILES_PATH]);
    expect(assets.fetched.map((entry) => entry.path)).toEqual([PMTILES_PATH]);
    expect(assets.stored.get(PMTILES_PATH)).toEqual({
      bytes: archiveBytes(3),
      type: 'application/vnd.pmtiles',
      status: 200,
    });
  });

  it.each([
    ['a failed answer', { body: 'gone', status: 404 }, 'HTTP 404 loading /map/as_suwayda.pmtiles'],
    [
      'an HTML page',
      { body: HTML_PAGE, type: 'text/html' },
      'HTML fallback rejected for /map/as_suwayda.pmtiles',
    ],
    ['version byte 1', { body: archiveBytes(1) }, 'Invalid PMTiles header for /map/as_suwayda.pmtiles'],
  ])('refuses %s and stores nothing', async (_name, served, message) => {
    const assets = fakeAssets({ [PMTILES_PATH]: served });
    await expect(readArchiveBytes(assets.env)).rejects.toThrow(message);
    expect(assets.stored.size).toBe(0);
  });

  it.each([
    ['without Cache Storage', { caches: false }],
    ['when the cache refuses to store', { failPut: true }],
  ])('still answers the bytes %s', async (_name, options) => {
    const assets = fakeAssets({ [PMTILES_PATH]: ARCHIVE }, options);
    expect(hasMagic(await readArchiveBytes(assets.env))).toBe(true);
    expect(assets.stored.size).toBe(0);
  });
});

const hasMagic = (bytes: ArrayBuffer) => new TextDecoder().decode(bytes.slice(0, 7)) === 'PMTiles';

describe('memorySource', () => {
  const source = memorySource(Uint8Array.from([0, 1, 2, 3, 4, 5, 6, 7, 8, 9]).buffer, 'zv-suwayda-offline');
  it.each([
    [2, 3, [2, 3, 4]],
    [8, 5, [8, 9]],
    [-2, 4, [0, 1]],
    [12, 4, []],
    [3, -1, []],
    [0, 10, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]],
  ])('reads %i for %i bytes as %j', async (offset, length, expected) => {
    const { data } = await source.getBytes(offset, length);
    expect([...new Uint8Array(data)]).toEqual(expected);
  });
  it('carries the archive key', () => expect(source.getKey()).toBe('zv-suwayda-offline'));
});

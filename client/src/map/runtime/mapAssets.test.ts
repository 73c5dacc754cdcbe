import { describe, expect, it } from 'vitest';
import {
  CORE_ASSETS,
  FULL_ASSET_LIST,
  hasValidPmtilesHeader,
  isUsableResponse,
  PREWARM_ASSETS,
} from './mapAssets';
import { archiveBytes } from './testing/fakeAssets';

describe('hasValidPmtilesHeader', () => {
  const withByte = (index: number, value: number) => {
    const bytes = archiveBytes();
    bytes[index] = value;
    return bytes;
  };
  it.each([
    ['version 3', archiveBytes(3), true],
    ['version 2', archiveBytes(2), true],
    ['version 1', archiveBytes(1), false],
    ['version 4', archiveBytes(4), false],
    ['126 bytes', archiveBytes(3, 126), false],
    ['exactly 127 bytes', archiveBytes(3, 127), true],
    ['a lower-case magic', withByte(0, 'p'.charCodeAt(0)), false],
    ['an HTML page', new TextEncoder().encode('<!doctype html>'.padEnd(300, ' ')), false],
    ['nothing', undefined, false],
  ])('%s → %s', (_name, bytes, valid) => {
    expect(hasValidPmtilesHeader(bytes)).toBe(valid);
    if (bytes) expect(hasValidPmtilesHeader(bytes.buffer.slice(0))).toBe(valid);
  });
});

describe('isUsableResponse', () => {
  it.each([
    [200, 'application/vnd.pmtiles', true],
    [206, 'application/x-protobuf', true],
    [200, 'TEXT/HTML; charset=utf-8', false],
    [200, 'application/xhtml+xml', false],
    [404, 'application/octet-stream', false],
    [304, 'application/octet-stream', false],
  ])('status %i with %s → %s', (status, type, usable) => {
    const response = new Response(status === 304 ? null : 'x', { status, headers: { 'content-type': type } });
    expect(isUsableResponse(response)).toBe(usable);
  });
});

describe('the asset lists', () => {
  it('holds the five core assets, then 22 glyph files, and adds no repeat for the runtime', () => {
    expect(CORE_ASSETS).toHaveLength(5);
    expect(FULL_ASSET_LIST.slice(0, 5)).toEqual([...CORE_ASSETS]);
    expect(FULL_ASSET_LIST).toHaveLength(27);
    expect(
      FULL_ASSET_LIST.slice(5).every((path) =>
        /^\/map\/fonts\/Noto Sans (Regular|Medium)\/\d+-\d+\.pbf$/.test(path),
      ),
    ).toBe(true);
    expect(PREWARM_ASSETS).toEqual(FULL_ASSET_LIST);
  });
});

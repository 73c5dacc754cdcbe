// A served tree and a Cache Storage in memory, recording what was fetched and stored.
import type { MapAssetEnv } from '../archive';

export interface ServedFile {
  body: Uint8Array | string;
  type?: string;
  status?: number;
}

/** The first bytes of a PMTiles archive of the given version, padded to a whole header. */
export function archiveBytes(version = 3, size = 200): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(size);
  bytes.set(new TextEncoder().encode('PMTiles'));
  bytes[7] = version;
  return bytes;
}

export const HTML_PAGE = '<!doctype html><html lang="ar"><body>not here</body></html>';

function response(file: ServedFile): Response {
  return new Response(typeof file.body === 'string' ? file.body : file.body.slice(), {
    status: file.status ?? 200,
    headers: { 'content-type': file.type ?? 'application/octet-stream' },
  });
}

/** What the cache holds under one path. */
export interface StoredFile {
  bytes: Uint8Array;
  type: string | null;
  status: number;
}

export function fakeAssets(
  served: Record<string, ServedFile>,
  options: { caches?: boolean; failPut?: boolean; notFound?: ServedFile } = {},
) {
  const stored = new Map<string, StoredFile>();
  const fetched: { path: string; init?: RequestInit | undefined }[] = [];
  const deleted: string[] = [];
  // Each match answers a new response of its own, as the Cache API does.
  const answerOf = (file: StoredFile) =>
    new Response(file.bytes.slice(), {
      status: file.status,
      headers: file.type === null ? {} : { 'content-type': file.type },
    });
  const cache = {
    match: (path: string) => {
      const file = stored.get(path);
      return Promise.resolve(file ? answerOf(file) : undefined);
    },
    put: async (path: string, answer: Response) => {
      if (options.failPut) throw new DOMException('quota', 'QuotaExceededError');
      const bytes = new Uint8Array(await answer.arrayBuffer());
      stored.set(path, { bytes, type: answer.headers.get('content-type'), status: answer.status });
    },
    delete: (path: string) => {
      deleted.push(path);
      return Promise.resolve(stored.delete(path));
    },
  };
  const notFound = options.notFound ?? { body: HTML_PAGE, type: 'text/html; charset=utf-8' };
  const env: MapAssetEnv = {
    caches: () =>
      options.caches === false ? undefined : { open: () => Promise.resolve(cache as unknown as Cache) },
    fetch: (path, init) => {
      fetched.push({ path, init });
      return Promise.resolve(response(served[path] ?? notFound));
    },
  };
  const store = (path: string, file: ServedFile) =>
    stored.set(path, {
      bytes: typeof file.body === 'string' ? new TextEncoder().encode(file.body) : file.body.slice(),
      type: file.type ?? 'application/octet-stream',
      status: file.status ?? 200,
    });
  return { env, stored, fetched, deleted, store };
}

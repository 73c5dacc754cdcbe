// The classic scripts served from public/ run as they are; here they run against fakes.
import { readFileSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { describe, expect, it, vi } from 'vitest';

const source = (file: string) => readFileSync(new URL(`../../public/${file}`, import.meta.url), 'utf8');

const run = (file: string, globals: object) => runInNewContext(source(file), globals) as unknown;

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function runRegisterSW(cacheNames: string[], registrations = 2) {
  const listeners = new Map<string, () => void>();
  const unregister = vi.fn(() => Promise.resolve(true));
  const window = {
    addEventListener: (type: string, listener: () => void) => listeners.set(type, listener),
    caches: {
      keys: () => Promise.resolve(cacheNames),
      delete: vi.fn(() => Promise.resolve(true)),
    },
  };
  const navigator = {
    serviceWorker: {
      getRegistrations: vi.fn(() =>
        Promise.resolve(Array.from({ length: registrations }, () => ({ unregister }))),
      ),
    },
  };
  run('registerSW.js', { window, navigator });
  const deleted = () => window.caches.delete.mock.calls.map(([name]: unknown[]) => name);
  return { listeners, unregister, navigator, deleted };
}

describe('registerSW.js', () => {
  it('deletes the legacy caches at once and keeps every other cache', async () => {
    const names = [
      'workbox-precache-v2-https://x/',
      'my-workbox-runtime',
      'app-precache-v1',
      'zelvora-offline-map-assets-v1',
      'zelvora-anything',
      'maps',
      'user-uploads',
      'Zelvora-upper',
      'old-zelvora-x',
    ];
    const { deleted } = runRegisterSW(names);
    await flush();
    expect(deleted().sort()).toEqual(
      [
        'workbox-precache-v2-https://x/',
        'my-workbox-runtime',
        'app-precache-v1',
        'zelvora-offline-map-assets-v1',
        'zelvora-anything',
      ].sort(),
    );
  });

  it('unregisters every service worker only once the page has loaded', async () => {
    const { listeners, unregister, navigator } = runRegisterSW([], 3);
    await flush();
    expect(navigator.serviceWorker.getRegistrations).not.toHaveBeenCalled();
    listeners.get('load')?.();
    await flush();
    expect(unregister).toHaveBeenCalledTimes(3);
  });

  it('ignores failures of the cache and worker interfaces', async () => {
    const listeners = new Map<string, () => void>();
    const window = {
      addEventListener: (type: string, listener: () => void) => listeners.set(type, listener),
      caches: { keys: () => Promise.reject(new Error('denied')), delete: vi.fn() },
    };
    const navigator = { serviceWorker: { getRegistrations: () => Promise.reject(new Error('denied')) } };
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    try {
      expect(() => run('registerSW.js', { window, navigator })).not.toThrow();
      listeners.get('load')?.();
      await flush();
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off('unhandledRejection', unhandled);
    }
  });

  it('does nothing where neither interface exists', () => {
    const window = { addEventListener: vi.fn() };
    expect(() => run('registerSW.js', { window, navigator: {} })).not.toThrow();
    expect(window.addEventListener).not.toHaveBeenCalled();
  });
});

describe('sw.js', () => {
  function loadWorker(unregister: () => Promise<boolean>) {
    const handlers = new Map<string, (event: unknown) => void>();
    const self = {
      addEventListener: (type: string, handler: (event: unknown) => void) => handlers.set(type, handler),
      skipWaiting: vi.fn(),
      registration: { unregister: vi.fn(unregister) },
    };
    run('sw.js', { self });
    return { handlers, self };
  }

  it('takes over at once and unregisters itself on activation, handling no fetch', async () => {
    const { handlers, self } = loadWorker(() => Promise.resolve(true));
    expect([...handlers.keys()].sort()).toEqual(['activate', 'install']);
    handlers.get('install')?.({});
    expect(self.skipWaiting).toHaveBeenCalled();
    let extended: Promise<unknown> | undefined;
    handlers.get('activate')?.({ waitUntil: (promise: Promise<unknown>) => (extended = promise) });
    await expect(extended).resolves.toBe(true);
    expect(self.registration.unregister).toHaveBeenCalledTimes(1);
  });

  it('settles the activation even when unregistering fails', async () => {
    const { handlers } = loadWorker(() => Promise.reject(new Error('gone')));
    let extended: Promise<unknown> | undefined;
    handlers.get('activate')?.({ waitUntil: (promise: Promise<unknown>) => (extended = promise) });
    await expect(extended).resolves.toBeUndefined();
  });
});

import { describe, expect, it, vi } from 'vitest';
import { CHUNK_RELOAD_KEY, installChunkReloadRecovery, recoverFromChunkError } from './chunkReload';

function memoryStorage(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial));
  return {
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
    values,
  };
}

function preloadError() {
  return new Event('vite:preloadError', { cancelable: true });
}

describe('chunk-load recovery', () => {
  it.each([
    { gapMs: 10_000, reloads: 1 },
    { gapMs: 15_000, reloads: 1 },
    { gapMs: 15_001, reloads: 2 },
    { gapMs: 20_000, reloads: 2 },
  ])('two failures $gapMs ms apart reload $reloads time(s)', ({ gapMs, reloads }) => {
    let now = 1_700_000_000_000;
    const env = { sessionStorage: memoryStorage(), reload: vi.fn(), now: () => now };
    recoverFromChunkError(preloadError(), env);
    now += gapMs;
    recoverFromChunkError(preloadError(), env);
    expect(env.reload).toHaveBeenCalledTimes(reloads);
  });

  it('stores the reload time and cancels the failure only when it reloads', () => {
    const storage = memoryStorage({ [CHUNK_RELOAD_KEY]: String(1_000) });
    const env = { sessionStorage: storage, reload: vi.fn(), now: () => 5_000 };
    const kept = preloadError();
    expect(recoverFromChunkError(kept, env)).toBe(false);
    expect(kept.defaultPrevented).toBe(false);
    expect(storage.values.get(CHUNK_RELOAD_KEY)).toBe('1000');

    const answered = preloadError();
    expect(recoverFromChunkError(answered, { ...env, now: () => 20_000 })).toBe(true);
    expect(answered.defaultPrevented).toBe(true);
    expect(storage.values.get(CHUNK_RELOAD_KEY)).toBe('20000');
  });

  it('treats an unreadable stored time as never', () => {
    const env = {
      sessionStorage: memoryStorage({ [CHUNK_RELOAD_KEY]: 'soon' }),
      reload: vi.fn(),
      now: () => 20_000,
    };
    expect(recoverFromChunkError(preloadError(), env)).toBe(true);
  });

  it('does not reload when the time cannot be stored, which would loop for ever', () => {
    const env = {
      sessionStorage: {
        getItem: () => {
          throw new Error('blocked');
        },
        setItem: () => {
          throw new Error('blocked');
        },
      },
      reload: vi.fn(),
      now: () => 20_000,
    };
    expect(recoverFromChunkError(preloadError(), env)).toBe(false);
    expect(env.reload).not.toHaveBeenCalled();
  });

  it('listens for the loader preload-error event', () => {
    const target = new EventTarget();
    const reload = vi.fn();
    installChunkReloadRecovery({
      addEventListener: (type, listener) => target.addEventListener(type, listener),
      sessionStorage: memoryStorage(),
      reload,
      now: () => 50_000,
    });
    const event = preloadError();
    target.dispatchEvent(event);
    expect(reload).toHaveBeenCalledTimes(1);
    expect(event.defaultPrevented).toBe(true);
  });
});

// A lazy chunk that fails to load usually means the page is older than the files being served
// (the host was upgraded). One automatic reload per 15 s and tab fetches the current page; a
// second failure inside that window reaches the workspace error screen instead of looping.

export const CHUNK_RELOAD_KEY = 'zv_v1_chunk_reload_at';
export const CHUNK_RELOAD_WINDOW_MS = 15_000;

type SessionStore = Pick<Storage, 'getItem' | 'setItem'>;

export interface ChunkReloadEnv {
  addEventListener: (type: 'vite:preloadError', listener: (event: Event) => void) => void;
  sessionStorage: SessionStore;
  reload: () => void;
  now: () => number;
}

function lastReloadAt(storage: SessionStore): number {
  try {
    const stored = Number(storage.getItem(CHUNK_RELOAD_KEY) ?? 0);
    return Number.isFinite(stored) ? stored : 0;
  } catch {
    return 0;
  }
}

/**
 * Returns whether the page was asked to reload. Only then is the event's default cancelled: the
 * loader swallows a cancelled failure and hands the importer no module, so a failure that is not
 * answered by a reload must keep its default to reach the error screen as itself.
 */
export function recoverFromChunkError(event: Event, env: Omit<ChunkReloadEnv, 'addEventListener'>): boolean {
  const now = env.now();
  if (now - lastReloadAt(env.sessionStorage) <= CHUNK_RELOAD_WINDOW_MS) return false;
  try {
    env.sessionStorage.setItem(CHUNK_RELOAD_KEY, String(now));
  } catch {
    // Without a stored time every reload would fail again and reload again, without end.
    return false;
  }
  event.preventDefault();
  env.reload();
  return true;
}

export function installChunkReloadRecovery(env: ChunkReloadEnv): void {
  env.addEventListener('vite:preloadError', (event) => recoverFromChunkError(event, env));
}

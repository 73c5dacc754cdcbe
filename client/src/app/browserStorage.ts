// Storage access that never throws: private windows and full quotas must not break a request.

export type KeyValueStore = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** The named storage of the window, or undefined where it cannot even be reached. */
export function windowStorage(name: 'localStorage' | 'sessionStorage'): KeyValueStore | undefined {
  try {
    return globalThis[name];
  } catch {
    return undefined;
  }
}

export function readKey(store: KeyValueStore | undefined, key: string): string | null {
  try {
    return store?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeKey(store: KeyValueStore | undefined, key: string, value: string): boolean {
  try {
    if (!store) return false;
    store.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeKey(store: KeyValueStore | undefined, key: string): void {
  try {
    store?.removeItem(key);
  } catch {
    // Nothing to undo.
  }
}

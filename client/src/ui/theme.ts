// The colour theme: the class "dark" on <html>, remembered in localStorage "zv_theme".
// index.html applies a stored dark theme before first paint; this keeps it in step afterwards.

export type Theme = 'light' | 'dark';

export const THEME_STORAGE_KEY = 'zv_theme';

type StorageLike = Pick<Storage, 'getItem' | 'setItem'>;

function localStore(): StorageLike | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

/** "dark" only for exactly that stored text; unreadable storage means light. */
export function readStoredTheme(storage: StorageLike | undefined = localStore()): Theme {
  try {
    return storage?.getItem(THEME_STORAGE_KEY) === 'dark' ? 'dark' : 'light';
  } catch {
    return 'light';
  }
}

export function applyTheme(
  theme: Theme,
  root: Element = document.documentElement,
  storage: StorageLike | undefined = localStore(),
): void {
  root.classList.toggle('dark', theme === 'dark');
  try {
    storage?.setItem(THEME_STORAGE_KEY, theme);
  } catch {
    // A theme that cannot be remembered still applies to this page.
  }
}

// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { THEME_STORAGE_KEY, applyTheme, readStoredTheme } from './theme';

function storageWith(value: string | null) {
  const values = new Map<string, string>();
  if (value !== null) values.set(THEME_STORAGE_KEY, value);
  return {
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, next: string) => void values.set(key, next),
    values,
  };
}

const throwing = {
  getItem: (): string | null => {
    throw new Error('blocked');
  },
  setItem: () => {
    throw new Error('blocked');
  },
};

describe('readStoredTheme', () => {
  it.each([
    ['dark', 'dark'],
    ['DARK', 'light'],
    ['1', 'light'],
    ['light', 'light'],
    [null, 'light'],
  ])('reads %j as %s', (stored, expected) => {
    expect(readStoredTheme(storageWith(stored))).toBe(expected);
  });

  it('means light when storage cannot be read', () => {
    expect(readStoredTheme(throwing)).toBe('light');
  });
});

describe('applyTheme', () => {
  it('switches the class on the root element and remembers the theme', () => {
    const root = document.createElement('html');
    const storage = storageWith(null);
    applyTheme('dark', root, storage);
    expect(root.classList.contains('dark')).toBe(true);
    expect(storage.values.get(THEME_STORAGE_KEY)).toBe('dark');
    applyTheme('light', root, storage);
    expect(root.classList.contains('dark')).toBe(false);
    expect(storage.values.get(THEME_STORAGE_KEY)).toBe('light');
  });

  it('still applies when the theme cannot be stored', () => {
    const root = document.createElement('html');
    expect(() => applyTheme('dark', root, throwing)).not.toThrow();
    expect(root.classList.contains('dark')).toBe(true);
  });
});

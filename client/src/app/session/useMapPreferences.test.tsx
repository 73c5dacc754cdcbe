// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { memoryStore } from '../testing/scriptedFetch';
import { MAP_MODE_KEY, readMapStyleMode, useMapCachePrewarm } from './useMapPreferences';

afterEach(() => vi.useRealTimers());

describe('readMapStyleMode', () => {
  it.each([
    ['detailed', 'detailed'],
    ['basic', 'basic'],
    ['satellite', 'basic'],
    [null, 'basic'],
  ])('reads %s as %s', (stored, mode) => {
    const local = memoryStore();
    if (stored !== null) local.setItem(MAP_MODE_KEY, stored);
    expect(readMapStyleMode(local)).toBe(mode);
  });
});

describe('useMapCachePrewarm', () => {
  it('fills the cache 600 ms after someone is signed in online, and not when that ends first', () => {
    vi.useFakeTimers();
    const prewarm = vi.fn(() => Promise.resolve(true));
    const { rerender } = renderHook(({ due }) => useMapCachePrewarm(prewarm, due), {
      initialProps: { due: true },
    });
    act(() => {
      vi.advanceTimersByTime(599);
    });
    expect(prewarm).not.toHaveBeenCalled();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(prewarm).toHaveBeenCalledOnce();

    rerender({ due: false });
    rerender({ due: true });
    act(() => {
      vi.advanceTimersByTime(300);
    });
    rerender({ due: false });
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(prewarm).toHaveBeenCalledOnce();
  });

  it('survives a failing fill', async () => {
    vi.useFakeTimers();
    const prewarm = vi.fn(() => Promise.reject(new Error('quota')));
    renderHook(() => useMapCachePrewarm(prewarm, true));
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(prewarm).toHaveBeenCalledOnce();
  });
});

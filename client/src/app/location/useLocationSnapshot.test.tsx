// @vitest-environment jsdom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { setLocationFix, setLocationPermission } from './pageLocation';
import { useLocationSnapshot } from './useLocationSnapshot';

afterEach(cleanup);

describe('useLocationSnapshot', () => {
  it('re-renders with every change of the page’s snapshot', () => {
    const { result } = renderHook(() => useLocationSnapshot());
    const before = result.current;
    act(() => setLocationPermission('prompt', true));
    expect(result.current).not.toBe(before);
    expect(result.current.locating).toBe(true);
    act(() => setLocationFix({ lat: 32.7, lng: 36.5, accuracyM: 20 }));
    expect(result.current).toMatchObject({ lat: 32.7, lng: 36.5, accuracyM: 20, locating: false });
  });
});

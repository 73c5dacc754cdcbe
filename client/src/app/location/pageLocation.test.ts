import { afterEach, describe, expect, it, vi } from 'vitest';
import { NATIVE_LOCATION_PLUGIN, locationStore, requestLocationFix } from './pageLocation';

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('the page’s fix request', () => {
  it('asks the wrapper’s location plugin when the page runs inside the wrapper', async () => {
    const getCurrentFix = vi.fn(() => Promise.resolve({ lat: 32.7, lng: 36.5, accuracy_m: 9 }));
    vi.stubGlobal('Capacitor', {
      isNativePlatform: () => true,
      Plugins: {
        [NATIVE_LOCATION_PLUGIN]: {
          ensurePermission: () => Promise.resolve({ granted: true }),
          getCurrentFix,
        },
      },
    });
    await expect(requestLocationFix(4000)).resolves.toMatchObject({ ok: true });
    expect(getCurrentFix).toHaveBeenCalledWith({ timeoutMs: 4000 });
    expect(locationStore.getSnapshot()).toMatchObject({ lat: 32.7, lng: 36.5, accuracyM: 9 });
  });

  it('does not use the plugin of a web page that only carries the bridge script', async () => {
    const getCurrentFix = vi.fn(() => Promise.resolve({ lat: 32.8, lng: 36.6 }));
    vi.stubGlobal('Capacitor', {
      isNativePlatform: () => false,
      Plugins: { [NATIVE_LOCATION_PLUGIN]: { getCurrentFix } },
    });
    const getCurrentPosition = vi.fn((_: PositionCallback, error?: PositionErrorCallback | null) => {
      error?.({ code: 1 } as GeolocationPositionError);
    });
    vi.stubGlobal('navigator', { geolocation: { getCurrentPosition } });
    await expect(requestLocationFix()).resolves.toEqual({ ok: false, reason: 'denied' });
    expect(getCurrentFix).not.toHaveBeenCalled();
    expect(getCurrentPosition).toHaveBeenCalledTimes(1);
  });
});

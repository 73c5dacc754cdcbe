import { describe, expect, it, vi } from 'vitest';
import { createFixRequester, type NativeFix, type NativeLocationPlugin } from './requestLocationFix';
import { createLocationStore, type LocationSnapshot } from './snapshot';

interface PendingPosition {
  success: PositionCallback;
  error: PositionErrorCallback | null | undefined;
  options: PositionOptions | undefined;
}

/** A browser geolocation whose answers the test gives by hand. */
function fakeGeolocation() {
  const pending: PendingPosition[] = [];
  const geolocation = {
    getCurrentPosition: vi.fn(
      (success: PositionCallback, error?: PositionErrorCallback | null, options?: PositionOptions) => {
        pending.push({ success, error, options });
      },
    ),
  };
  const last = () => {
    const request = pending.at(-1);
    if (!request) throw new Error('no position request');
    return request;
  };
  return {
    geolocation,
    succeed(coords: Partial<GeolocationCoordinates>) {
      last().success({
        coords: {
          accuracy: 10,
          altitude: null,
          altitudeAccuracy: null,
          heading: null,
          speed: null,
          ...coords,
        },
        timestamp: 0,
      } as GeolocationPosition);
    },
    fail(code: number) {
      last().error?.({ code, message: 'x' } as GeolocationPositionError);
    },
    last,
  };
}

function setup(options: { native?: Partial<NativeLocationPlugin>; geolocation?: boolean } = {}) {
  let nowMs = 1_000_000;
  const store = createLocationStore(() => nowMs);
  const browser = fakeGeolocation();
  const request = createFixRequester({
    store,
    geolocation: () => (options.geolocation === false ? undefined : browser.geolocation),
    nativeLocation: () => options.native,
    now: () => nowMs,
  });
  return {
    store,
    browser,
    request,
    advance: (ms: number) => {
      nowMs += ms;
    },
  };
}

const snapshotWith = (fields: Partial<LocationSnapshot>) => expect.objectContaining(fields) as unknown;

describe('requestLocationFix in the browser', () => {
  it('asks for a precise position and stores it', async () => {
    const { store, browser, request } = setup();
    const answer = request(6500);
    expect(store.getSnapshot().locating).toBe(true);
    expect(store.getSnapshot().permission).toBe('prompt');
    expect(browser.last().options).toEqual({ enableHighAccuracy: true, timeout: 6500, maximumAge: 8000 });
    browser.succeed({ latitude: 32.7, longitude: 36.5, accuracy: 8, speed: 10, heading: 180 });
    await expect(answer).resolves.toEqual({
      ok: true,
      snapshot: snapshotWith({
        lat: 32.7,
        lng: 36.5,
        accuracyM: 8,
        speedKmh: 36,
        headingDeg: 180,
        locating: false,
      }),
    });
    expect(store.getSnapshot().permission).toBe('granted');
  });

  it('uses a time-out of 9 s by default', async () => {
    const { browser, request } = setup();
    const answer = request();
    expect(browser.last().options?.timeout).toBe(9000);
    browser.succeed({ latitude: 32.7, longitude: 36.5 });
    await answer;
  });

  it.each([
    ['moving at 2 km/h drops the heading', 2 / 3.6, 90, undefined],
    ['moving at 3 km/h keeps it', 3 / 3.6, 90, 90],
    ['without a speed keeps it', null, 90, 90],
    ['a heading that is not a number', 5, Number.NaN, undefined],
  ])('%s', async (_, speed, heading, expected) => {
    const { store, browser, request } = setup();
    const answer = request();
    browser.succeed({ latitude: 32.7, longitude: 36.5, speed, heading });
    await answer;
    expect(store.getSnapshot().headingDeg).toBe(expected);
  });

  it.each([
    [1, 'denied'],
    [2, 'unavailable'],
    [3, 'timeout'],
  ] as const)('answers error code %s as "%s" and records it', async (code, reason) => {
    const { store, browser, request } = setup();
    const answer = request();
    browser.fail(code);
    await expect(answer).resolves.toEqual({ ok: false, reason });
    expect(store.getSnapshot()).toMatchObject({ permission: reason, locating: false, hasCoordinates: false });
  });

  it('answers "unavailable" for a position at (0, 0)', async () => {
    const { store, browser, request } = setup();
    const answer = request();
    browser.succeed({ latitude: 0, longitude: 0 });
    await expect(answer).resolves.toEqual({ ok: false, reason: 'unavailable' });
    expect(store.getSnapshot()).toMatchObject({ hasCoordinates: false, locating: false });
  });

  it('answers "unavailable" without geolocation support', async () => {
    const { store, request } = setup({ geolocation: false });
    await expect(request()).resolves.toEqual({ ok: false, reason: 'unavailable' });
    expect(store.getSnapshot().permission).toBe('unavailable');
  });

  it('answers "unavailable" when the browser throws', async () => {
    const { browser, request } = setup();
    browser.geolocation.getCurrentPosition.mockImplementationOnce(() => {
      throw new Error('blocked');
    });
    await expect(request()).resolves.toEqual({ ok: false, reason: 'unavailable' });
  });

  it('shares one running request between callers and starts a new one afterwards', async () => {
    const { browser, request } = setup();
    const first = request();
    const second = request(1000);
    expect(second).toBe(first);
    expect(browser.geolocation.getCurrentPosition).toHaveBeenCalledTimes(1);
    browser.succeed({ latitude: 32.7, longitude: 36.5 });
    await first;
    const third = request();
    expect(third).not.toBe(first);
    expect(browser.geolocation.getCurrentPosition).toHaveBeenCalledTimes(2);
    browser.fail(3);
    await expect(third).resolves.toEqual({ ok: false, reason: 'timeout' });
  });
});

function nativePlugin(fix: NativeFix | Error, granted: unknown = true) {
  return {
    ensurePermission: vi.fn(() => Promise.resolve({ granted })),
    getCurrentFix: vi.fn(() => (fix instanceof Error ? Promise.reject(fix) : Promise.resolve(fix))),
  };
}

describe('requestLocationFix inside the native wrapper', () => {
  it('stores the plugin’s fix and never asks the browser', async () => {
    const native = nativePlugin({ lat: 32.7, lng: 36.5, accuracy_m: 6, speed_kmh: 40, heading_deg: 270 });
    const { store, browser, request } = setup({ native });
    await expect(request(5000)).resolves.toEqual({
      ok: true,
      snapshot: snapshotWith({ lat: 32.7, accuracyM: 6, speedKmh: 40, headingDeg: 270 }),
    });
    expect(native.getCurrentFix).toHaveBeenCalledWith({ timeoutMs: 5000 });
    expect(browser.geolocation.getCurrentPosition).not.toHaveBeenCalled();
    expect(store.getSnapshot().permission).toBe('granted');
  });

  it('takes 15 m for a fix without accuracy, drops the heading at walking speed and clamps a negative speed', async () => {
    const { store, request } = setup({
      native: nativePlugin({ lat: 32.7, lng: 36.5, speed_kmh: -1, heading_deg: 10 }),
    });
    await request();
    expect(store.getSnapshot()).toMatchObject({ accuracyM: 15, speedKmh: 0 });
    expect(store.getSnapshot()).not.toHaveProperty('headingDeg');
  });

  it('answers a fresh, precise snapshot at once', async () => {
    const native = nativePlugin({ lat: 32.8, lng: 36.6 });
    const { store, request, advance } = setup({ native });
    store.setLocationFix({ lat: 32.7, lng: 36.5, accuracyM: 150 });
    advance(12_000);
    await expect(request()).resolves.toEqual({ ok: true, snapshot: snapshotWith({ lat: 32.7 }) });
    expect(native.getCurrentFix).not.toHaveBeenCalled();
  });

  it.each([
    ['too old', 12_001, 20],
    ['too vague', 0, 151],
  ])('asks the plugin again when the snapshot is %s', async (_, age, accuracyM) => {
    const native = nativePlugin({ lat: 32.8, lng: 36.6 });
    const { store, request, advance } = setup({ native });
    store.setLocationFix({ lat: 32.7, lng: 36.5, accuracyM });
    advance(age);
    await expect(request()).resolves.toEqual({ ok: true, snapshot: snapshotWith({ lat: 32.8 }) });
  });

  it('answers "denied" when the permission is refused, without asking for a fix', async () => {
    const native = nativePlugin({ lat: 32.7, lng: 36.5 }, false);
    const { store, request } = setup({ native });
    await expect(request()).resolves.toEqual({ ok: false, reason: 'denied' });
    expect(native.getCurrentFix).not.toHaveBeenCalled();
    expect(store.getSnapshot()).toMatchObject({ permission: 'denied', locating: false });
  });

  it.each(['denied', 'unavailable'] as const)('passes on the plugin’s reason "%s"', async (reason) => {
    const { store, request } = setup({ native: nativePlugin({ reason }) });
    await expect(request()).resolves.toEqual({ ok: false, reason });
    expect(store.getSnapshot().permission).toBe(reason);
  });

  it('falls back to a snapshot up to 15 s old when the plugin gives no fix', async () => {
    const { store, request, advance } = setup({ native: nativePlugin(new Error('no fix')) });
    store.setLocationFix({ lat: 32.7, lng: 36.5, accuracyM: 300 });
    store.setLocationPermission('prompt');
    advance(15_000);
    await expect(request()).resolves.toEqual({
      ok: true,
      snapshot: snapshotWith({ lat: 32.7, permission: 'granted', locating: false }),
    });
  });

  it.each([
    ['no snapshot', undefined, 0],
    ['an old snapshot', 20, 15_001],
    ['a coarse snapshot', 2500, 0],
  ])('answers "timeout" when the plugin gives no fix and there is %s', async (_, accuracyM, age) => {
    const { store, request, advance } = setup({ native: nativePlugin({ reason: 'busy' }) });
    if (accuracyM !== undefined) store.setLocationFix({ lat: 32.7, lng: 36.5, accuracyM });
    advance(age);
    await expect(request()).resolves.toEqual({ ok: false, reason: 'timeout' });
    expect(store.getSnapshot()).toMatchObject({ permission: 'timeout', locating: false });
  });

  it('ignores a failing permission call and still asks for the fix', async () => {
    const native = {
      ensurePermission: vi.fn(() => Promise.reject(new Error('not implemented'))),
      getCurrentFix: vi.fn(() => Promise.resolve({ lat: 32.7, lng: 36.5 })),
    };
    const { request } = setup({ native });
    await expect(request()).resolves.toMatchObject({ ok: true });
  });

  it('uses the browser when the wrapper offers no fix call', async () => {
    const { browser, request } = setup({
      native: { ensurePermission: () => Promise.resolve({ granted: true }) },
    });
    const answer = request();
    browser.succeed({ latitude: 32.7, longitude: 36.5 });
    await expect(answer).resolves.toMatchObject({ ok: true });
  });
});

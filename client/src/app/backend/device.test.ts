import { describe, expect, it } from 'vitest';
import { memoryStore } from '../testing/scriptedFetch';
import { DEVICE_ID_KEY, getDeviceIdFrom, platformKindOf, type PlatformEnv } from './device';

const env = (overrides: Partial<Parameters<typeof getDeviceIdFrom>[0]> = {}) => ({
  local: memoryStore(),
  randomUUID: () => '0190a2b4-0000-7000-8000-000000000001',
  now: () => 1_700_000_000_000,
  random: () => 0.5,
  ...overrides,
});

describe('getDeviceId', () => {
  it('creates the identifier once and keeps it', () => {
    const local = memoryStore();
    const first = env({ local });
    expect(getDeviceIdFrom(first)).toBe('zv-customer-0190a2b4-0000-7000-8000-000000000001');
    expect(getDeviceIdFrom({ ...first, randomUUID: () => 'other' })).toBe(
      'zv-customer-0190a2b4-0000-7000-8000-000000000001',
    );
    expect(local.values.get(DEVICE_ID_KEY)).toBe('zv-customer-0190a2b4-0000-7000-8000-000000000001');
  });

  it('uses the time and a random text without a UUID generator', () => {
    expect(getDeviceIdFrom(env({ randomUUID: undefined }))).toBe('zv-customer-1700000000000-i');
  });

  it.each([
    ['no storage', undefined],
    [
      'a storage that refuses writes',
      {
        getItem: () => null,
        setItem: () => {
          throw new Error('quota');
        },
        removeItem: () => undefined,
      },
    ],
  ])('answers the fixed ephemeral value with %s', (_, local) => {
    expect(getDeviceIdFrom(env({ local }))).toBe('zv-customer-ephemeral');
  });
});

describe('getPlatformKind', () => {
  const base: PlatformEnv = {
    hasWindow: true,
    isNativeWrapper: false,
    isDesktopBuild: () => false,
    userAgent: 'Mozilla/5.0 (X11; Linux x86_64) Chrome/120',
    isStandalone: false,
  };
  it.each([
    ['no window', { hasWindow: false, isNativeWrapper: true }, 'windows_web'],
    ['the native wrapper', { isNativeWrapper: true, isDesktopBuild: () => true }, 'android_capacitor'],
    ['the desktop host', { isDesktopBuild: () => true, userAgent: 'Android' }, 'windows_desktop'],
    [
      'an Android browser',
      { userAgent: 'Mozilla/5.0 (Linux; ANDROID 14)', isStandalone: true },
      'android_pwa',
    ],
    ['an installed web app', { isStandalone: true }, 'windows_pwa'],
    ['a browser tab', {}, 'windows_web'],
  ] as [string, Partial<PlatformEnv>, string][])('%s is %s', (_, overrides, expected) => {
    expect(platformKindOf({ ...base, ...overrides })).toBe(expected);
  });
});

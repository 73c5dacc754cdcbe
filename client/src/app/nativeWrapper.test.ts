import { describe, expect, it } from 'vitest';
import { nativePlugin } from './nativeWrapper';

describe('nativePlugin', () => {
  it.each([
    ['no wrapper', {}, undefined],
    [
      'a web page with the bridge script only',
      { Capacitor: { isNativePlatform: () => false, Plugins: { SplashScreen: {} } } },
      undefined,
    ],
    [
      'a wrapper without that plugin',
      { Capacitor: { isNativePlatform: () => true, Plugins: {} } },
      undefined,
    ],
  ])('finds nothing with %s', (_, win, expected) => {
    expect(nativePlugin('SplashScreen', win)).toBe(expected);
  });

  it('returns the plugin inside the wrapper', () => {
    const plugin = { hide: () => undefined };
    expect(
      nativePlugin('SplashScreen', {
        Capacitor: { isNativePlatform: () => true, Plugins: { SplashScreen: plugin } },
      }),
    ).toBe(plugin);
  });
});

// The Android native wrapper that can host this client exposes its plugins on window.Capacitor.
// It is absent under the desktop host and in browsers, so every use is feature-tested.

interface NativeBridge {
  isNativePlatform?: () => boolean;
  Plugins?: Record<string, unknown>;
}

/** A plugin of the native wrapper, or undefined when the page does not run inside it. */
export function nativePlugin<T extends object>(
  name: string,
  win: object = globalThis,
): Partial<T> | undefined {
  try {
    const bridge = (win as { Capacitor?: NativeBridge }).Capacitor;
    if (typeof bridge?.isNativePlatform !== 'function' || !bridge.isNativePlatform()) return undefined;
    const plugin = bridge.Plugins?.[name];
    return plugin !== null && typeof plugin === 'object' ? plugin : undefined;
  } catch {
    return undefined;
  }
}

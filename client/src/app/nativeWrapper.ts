// The Android native wrapper that can host this client exposes its plugins on window.Capacitor.
// It is absent under the desktop host and in browsers, so every use is feature-tested.

interface NativeBridge {
  isNativePlatform?: () => boolean;
  Plugins?: Record<string, unknown>;
}

function nativeBridge(win: object): NativeBridge | undefined {
  const bridge = (win as { Capacitor?: NativeBridge }).Capacitor;
  return typeof bridge?.isNativePlatform === 'function' && bridge.isNativePlatform() ? bridge : undefined;
}

/** Whether the page runs inside the native wrapper (a web page may carry its bridge script only). */
export function isNativeWrapper(win: object = globalThis): boolean {
  try {
    return nativeBridge(win) !== undefined;
  } catch {
    return false;
  }
}

/** A plugin of the native wrapper, or undefined when the page does not run inside it. */
export function nativePlugin<T extends object>(
  name: string,
  win: object = globalThis,
): Partial<T> | undefined {
  try {
    const plugin = nativeBridge(win)?.Plugins?.[name];
    return plugin !== null && typeof plugin === 'object' ? plugin : undefined;
  } catch {
    return undefined;
  }
}

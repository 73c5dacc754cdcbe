import { nativePlugin } from './nativeWrapper';

export const BOOT_SPLASH_ID = 'zv-boot-splash';
const FADE_CLASS = 'zv-splash-hide';
/** The fade takes 120 ms; the element leaves once it has surely ended. */
const REMOVE_AFTER_MS = 240;

interface SplashScreenPlugin {
  hide: (options: { fadeOutDuration: number }) => unknown;
}

type Schedule = (run: () => void, delayMs: number) => unknown;

/**
 * Fades out the boot splash of index.html and removes it. Calling it again does nothing: the
 * splash is never shown twice without a reload.
 */
export function hideBootSplash(
  doc: Document = document,
  schedule: Schedule = (run, delayMs) => setTimeout(run, delayMs),
  splashScreen: Partial<SplashScreenPlugin> | undefined = nativePlugin<SplashScreenPlugin>('SplashScreen'),
): void {
  const splash = doc.getElementById(BOOT_SPLASH_ID);
  if (splash && splash.dataset.hidden === undefined) {
    splash.dataset.hidden = '1';
    splash.classList.add(FADE_CLASS);
    schedule(() => splash.remove(), REMOVE_AFTER_MS);
  }
  if (typeof splashScreen?.hide !== 'function') return;
  try {
    void Promise.resolve(splashScreen.hide({ fadeOutDuration: 180 })).catch(() => undefined);
  } catch {
    // The native splash hides by itself eventually.
  }
}

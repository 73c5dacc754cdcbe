// Short vibrations as feedback to a press, where the device offers them.

type Pattern = number | number[];

interface ActivationNavigator {
  vibrate?: (pattern: Pattern) => boolean;
  userActivation?: { hasBeenActive: boolean };
}

export function haptic(
  pattern: Pattern = 12,
  nav: ActivationNavigator | undefined = globalThis.navigator,
): void {
  try {
    if (typeof nav?.vibrate !== 'function') return;
    // Browsers refuse (and warn about) vibration before the user has touched the page.
    if (nav.userActivation && !nav.userActivation.hasBeenActive) return;
    nav.vibrate(pattern);
  } catch {
    // Feedback is a nicety.
  }
}

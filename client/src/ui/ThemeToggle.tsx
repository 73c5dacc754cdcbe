import { Moon, Sun } from 'lucide-react';
import type { Theme } from '../shell/theme';

/** A short tap feedback, only where the device vibrates and the user has just acted. */
function tapFeedback(): void {
  try {
    const activation = (navigator as Navigator & { userActivation?: { isActive: boolean } }).userActivation;
    if (typeof navigator.vibrate === 'function' && activation?.isActive !== false) navigator.vibrate(8);
  } catch {
    // Feedback is a nicety.
  }
}

export function ThemeToggle({ theme, onToggle }: { theme: Theme; onToggle: () => void }) {
  const dark = theme === 'dark';
  return (
    <button
      type="button"
      onClick={() => {
        tapFeedback();
        onToggle();
      }}
      aria-label={dark ? 'التبديل للوضع النهاري' : 'التبديل للوضع الليلي'}
      title={dark ? 'الوضع النهاري عالي التباين' : 'الوضع الليلي عالي التباين'}
      className="inline-flex h-11 w-11 shrink-0 items-center justify-center rounded-xl border border-border-hairline bg-bg-surface text-ink-secondary transition-colors hover:bg-bg-subtle focus-visible:outline-2 focus-visible:outline-brand"
    >
      {dark ? (
        <Sun className="h-5 w-5 text-gold-accent" aria-hidden="true" />
      ) : (
        <Moon className="h-5 w-5" aria-hidden="true" />
      )}
    </button>
  );
}

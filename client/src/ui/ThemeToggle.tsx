import { Moon, Sun } from 'lucide-react';
import type { Theme } from './theme';
import { haptic } from './haptic';

export function ThemeToggle({ theme, onToggle }: { theme: Theme; onToggle: () => void }) {
  const dark = theme === 'dark';
  return (
    <button
      type="button"
      onClick={() => {
        haptic(8);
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

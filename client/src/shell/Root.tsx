import { useEffect, useState } from 'react';
import { db, requestPersistentStorage, seedMapPacks } from '../store';
import { BrandMark } from '../ui/BrandMark';
import { ThemeToggle } from '../ui/ThemeToggle';
import { hideBootSplash } from './bootSplash';
import { useTheme } from './useTheme';

async function startUp(): Promise<void> {
  await requestPersistentStorage();
  try {
    await seedMapPacks(db);
  } catch (error) {
    // The page still opens; screens that need the database report its failure themselves.
    console.error('Zelvora: local database unavailable', error);
  }
}

/** Opens the local store, then lifts the boot splash. */
export function Root() {
  const [ready, setReady] = useState(false);
  const { theme, toggleTheme } = useTheme();

  useEffect(() => {
    let mounted = true;
    void startUp().then(() => {
      if (mounted) setReady(true);
    });
    return () => {
      mounted = false;
    };
  }, []);

  useEffect(() => {
    if (ready) hideBootSplash();
  }, [ready]);

  if (!ready) return null;
  return (
    <div className="flex min-h-dvh flex-col">
      <header className="zv-safe-top border-b border-border-hairline bg-bg-surface">
        <div className="flex items-center justify-between gap-3 px-4 py-2">
          <div className="flex items-center gap-2">
            <BrandMark size={36} />
            <span className="text-lg font-extrabold" dir="ltr">
              Zelvora
            </span>
          </div>
          <ThemeToggle theme={theme} onToggle={toggleTheme} />
        </div>
      </header>
      <main className="flex flex-1 items-center justify-center p-6 text-center">
        <p className="text-ink-muted">نظام التوزيع والمحاسبة</p>
      </main>
    </div>
  );
}

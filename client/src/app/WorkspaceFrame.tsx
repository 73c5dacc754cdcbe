import type { ReactNode } from 'react';
import { SyncStatusIndicator } from './sync/SyncStatusIndicator';
import { AppLogo } from '../ui/AppLogo';
import { ThemeToggle } from '../ui/ThemeToggle';
import { SignOutButton } from './screens/SignOutButton';
import { useApp } from './session/AppContext';

/** The header every workspace starts from: the mark, who is signed in, sync, the theme and sign-out. */
export function WorkspaceFrame({ title, children }: { title: string; children?: ReactNode }) {
  const { effectiveUser, activeCompany, theme, toggleTheme } = useApp();
  return (
    <div className="flex min-h-dvh flex-col">
      <header className="zv-safe-top border-b border-border-hairline bg-bg-surface">
        <div className="flex items-center gap-3 px-4 py-2">
          <AppLogo size={36} />
          <div className="min-w-0 flex-1">
            <h1 className="truncate text-base font-extrabold">{title}</h1>
            <p className="truncate text-xs text-ink-muted">
              {effectiveUser?.fullName} · {activeCompany?.name}
            </p>
          </div>
          <SyncStatusIndicator compact />
          <ThemeToggle theme={theme} onToggle={toggleTheme} />
          <SignOutButton size="sm" />
        </div>
      </header>
      <main className="flex flex-1 flex-col p-4">{children}</main>
    </div>
  );
}

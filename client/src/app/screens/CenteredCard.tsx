import type { ReactNode } from 'react';

/** The full-page card of the screens outside the workspaces. */
export function CenteredCard({ children }: { children: ReactNode }) {
  return (
    <main className="zv-safe-top">
      <div className="flex min-h-dvh items-center justify-center p-4">
        <div className="flex w-full max-w-sm flex-col items-center gap-4 rounded-3xl border border-border-hairline bg-bg-surface p-6 text-center shadow-sm">
          {children}
        </div>
      </div>
    </main>
  );
}

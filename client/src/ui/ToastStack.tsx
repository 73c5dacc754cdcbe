import { AlertTriangle, CheckCircle2 } from 'lucide-react';
import type { Toast, ToastTone } from './toastQueue';

const TONES: Record<ToastTone, string> = {
  success: 'border-success/40 bg-bg-elevated text-ink-primary',
  info: 'border-info/40 bg-bg-elevated text-ink-primary',
  warn: 'border-warn/50 bg-warn-soft text-ink-primary',
  danger: 'border-danger/50 bg-danger-soft text-ink-primary',
};

function ToneIcon({ tone }: { tone: ToastTone }) {
  if (tone === 'success')
    return <CheckCircle2 className="h-5 w-5 shrink-0 text-success" aria-hidden="true" />;
  if (tone === 'warn' || tone === 'danger') {
    return (
      <AlertTriangle
        className={`h-5 w-5 shrink-0 ${tone === 'danger' ? 'text-danger' : 'text-warn'}`}
        aria-hidden="true"
      />
    );
  }
  return null;
}

/** Bottom centre, above a workspace's bottom navigation on small screens. */
export function ToastStack({
  toasts,
  onAction,
}: {
  toasts: readonly Toast[];
  onAction: (id: string) => void;
}) {
  return (
    // Only a notice's action takes presses: the rest must not swallow taps on the controls below.
    <div
      role="status"
      aria-live="polite"
      className="no-print pointer-events-none fixed inset-x-0 bottom-24 z-[60] flex flex-col items-center gap-2 px-[4%] sm:bottom-6"
    >
      {toasts.map((toast) => (
        <div
          key={toast.id}
          className={`zv-sheet-in flex w-full max-w-md items-center gap-3 rounded-2xl border px-4 py-3 text-sm font-bold shadow-lg ${TONES[toast.tone]}`}
        >
          <ToneIcon tone={toast.tone} />
          <p className="flex-1">{toast.message}</p>
          {toast.actionLabel === undefined ? null : (
            <button
              type="button"
              onClick={() => onAction(toast.id)}
              className="pointer-events-auto min-h-11 shrink-0 rounded-xl px-3 text-xs font-extrabold text-brand-deep hover:bg-bg-subtle"
            >
              {toast.actionLabel}
            </button>
          )}
        </div>
      ))}
    </div>
  );
}

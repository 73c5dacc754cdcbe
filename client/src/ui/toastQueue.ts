// The toast list: at most three visible, the newest last; each leaves after its time.

export type ToastTone = 'success' | 'info' | 'warn' | 'danger';

export interface Toast {
  id: string;
  message: string;
  tone: ToastTone;
  actionLabel?: string;
  onAction?: () => void;
}

export interface ToastAction {
  label: string;
  onAction: () => void;
  durationMs?: number;
}

export const TOAST_LIMIT = 3;
export const TOAST_MS = 3_800;
export const TOAST_WITH_ACTION_MS = 8_000;

/** The two most recent toasts stay; older ones leave at once. */
export function appendToast(list: readonly Toast[], toast: Toast): Toast[] {
  return [...list.slice(-(TOAST_LIMIT - 1)), toast];
}

export function toastDuration(action: ToastAction | undefined): number {
  if (action?.durationMs !== undefined) return action.durationMs;
  return action ? TOAST_WITH_ACTION_MS : TOAST_MS;
}

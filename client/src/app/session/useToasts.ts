import { useCallback, useEffect, useRef, useState } from 'react';
import { newId } from '../../core/store';
import {
  appendToast,
  toastDuration,
  type Toast,
  type ToastAction,
  type ToastTone,
} from '../../ui/toastQueue';

export function useToasts() {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());

  const dismissToast = useCallback((id: string) => {
    clearTimeout(timers.current.get(id));
    timers.current.delete(id);
    setToasts((list) => list.filter((toast) => toast.id !== id));
  }, []);

  const notify = useCallback(
    (message: string, tone: ToastTone = 'success', action?: ToastAction) => {
      const toast: Toast = {
        id: newId(),
        message,
        tone,
        ...(action ? { actionLabel: action.label, onAction: action.onAction } : {}),
      };
      setToasts((list) => appendToast(list, toast));
      timers.current.set(
        toast.id,
        setTimeout(() => dismissToast(toast.id), toastDuration(action)),
      );
    },
    [dismissToast],
  );

  const runToastAction = useCallback(
    (id: string) => {
      const toast = toasts.find((item) => item.id === id);
      dismissToast(id);
      toast?.onAction?.();
    },
    [toasts, dismissToast],
  );

  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach((timer) => clearTimeout(timer));
  }, []);

  return { toasts, notify, dismissToast, runToastAction };
}

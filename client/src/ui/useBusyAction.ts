import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';

export const DEFAULT_COOL_DOWN_MS = 700;

/**
 * Runs an asynchronous action at most once at a time, and not again within the cool-down after
 * the previous run began or ended: a double tap never starts the same work twice.
 */
export function useBusyAction<A extends unknown[], R>(
  action: (...args: A) => Promise<R> | R,
  coolDownMs = DEFAULT_COOL_DOWN_MS,
  now: () => number = Date.now,
) {
  const latest = useRef(action);
  const running = useRef(false);
  const lastEdge = useRef(Number.NEGATIVE_INFINITY);
  const mounted = useRef(true);
  const [busy, setBusy] = useState(false);

  // Set while the render commits: a tap on a screen just shown by a data update can come before
  // React's passive effects, and would otherwise run the previous screen's action.
  useLayoutEffect(() => {
    latest.current = action;
  });
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const run = useCallback(
    async (...args: A): Promise<R | undefined> => {
      if (running.current || now() - lastEdge.current < coolDownMs) return undefined;
      running.current = true;
      lastEdge.current = now();
      setBusy(true);
      try {
        return await latest.current(...args);
      } finally {
        running.current = false;
        lastEdge.current = now();
        if (mounted.current) setBusy(false);
      }
    },
    [coolDownMs, now],
  );

  return { run, busy };
}

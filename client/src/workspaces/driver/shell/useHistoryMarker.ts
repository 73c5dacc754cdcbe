// One history entry stands between the workspace and leaving the page while something is open,
// so the browser's back (or the Android back button) closes it instead of leaving.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { nativePlugin } from '../../../app/nativeWrapper';

interface AppPlugin {
  addListener: (
    event: 'backButton',
    callback: () => void,
  ) => Promise<{ remove: () => void }> | { remove: () => void };
  minimizeApp: () => Promise<void>;
}

const isMarker = (state: unknown) =>
  typeof state === 'object' &&
  state !== null &&
  (state as { zvDriverGuard?: unknown }).zvDriverGuard === true;

/**
 * Keeps the marker while `needed`; `onBack` runs for a back action and answers whether it
 * handled it. The tab in the marker follows `tab`.
 */
export function useHistoryMarker(needed: boolean, tab: string, onBack: () => boolean): void {
  const latest = useRef({ onBack, needed, tab });
  const markerPushed = useRef(false);
  const skipNextPop = useRef(false);
  // Counts handled back actions, so the marker is put back when something is still open.
  const [handledBacks, setHandledBacks] = useState(0);
  useLayoutEffect(() => {
    latest.current = { onBack, needed, tab };
  });

  useEffect(() => {
    if (needed && !markerPushed.current) {
      window.history.pushState({ zvDriverGuard: true, tab }, '');
      markerPushed.current = true;
    } else if (needed && isMarker(window.history.state)) {
      window.history.replaceState({ zvDriverGuard: true, tab }, '');
    } else if (!needed && markerPushed.current) {
      markerPushed.current = false;
      if (isMarker(window.history.state)) {
        // Going back removes the marker; that step is ours, not the user's.
        skipNextPop.current = true;
        window.history.back();
      }
    }
  }, [needed, tab, handledBacks]);

  useEffect(() => {
    const onPop = () => {
      if (skipNextPop.current) {
        skipNextPop.current = false;
        return;
      }
      if (!markerPushed.current) return;
      markerPushed.current = false;
      latest.current.onBack();
      setHandledBacks((count) => count + 1);
    };
    window.addEventListener('popstate', onPop);
    return () => window.removeEventListener('popstate', onPop);
  }, []);

  // The Android back button: the same chain, and the app goes to the background when nothing is open.
  useEffect(() => {
    const app = nativePlugin<AppPlugin>('App');
    if (!app?.addListener) return;
    let handle: { remove: () => void } | undefined;
    let removed = false;
    void Promise.resolve(
      app.addListener('backButton', () => {
        if (!latest.current.onBack()) void app.minimizeApp?.();
      }),
    ).then((registered) => {
      if (removed) registered.remove();
      else handle = registered;
    });
    return () => {
      removed = true;
      handle?.remove();
    };
  }, []);

  // Leaving the workspace takes its marker along.
  useEffect(
    () => () => {
      if (markerPushed.current && isMarker(window.history.state)) {
        markerPushed.current = false;
        window.history.back();
      }
    },
    [],
  );
}

// The workspace's history entry: pushed the first time the manager leaves home (or opens a
// layer), replaced on later moves, so the browser's back, and the Android back button, close the
// topmost layer or return home before anything leaves the page.
import { useEffect, useLayoutEffect, useRef } from 'react';
import { nativePlugin } from '../../../app/nativeWrapper';

interface AppPlugin {
  addListener: (
    event: 'backButton',
    callback: () => void,
  ) => Promise<{ remove: () => void }> | { remove: () => void };
  minimizeApp: () => Promise<void>;
}

const HISTORY_KEY = 'zvManagerWorkspace';

function isOurEntry(state: unknown): boolean {
  return typeof state === 'object' && state !== null && HISTORY_KEY in state;
}

/**
 * `needed`: away from home or with a layer open. `onBack` handles one back action and answers
 * whether anything happened; after it the entry is pushed again while still needed.
 */
export function useManagerHistory(needed: boolean, workspace: string, onBack: () => boolean): void {
  const latest = useRef({ needed, workspace, onBack });
  useLayoutEffect(() => {
    latest.current = { needed, workspace, onBack };
  });

  useEffect(() => {
    if (isOurEntry(window.history.state)) {
      window.history.replaceState({ [HISTORY_KEY]: workspace }, '');
    } else if (needed) {
      window.history.pushState({ [HISTORY_KEY]: workspace }, '');
    }
  }, [needed, workspace]);

  useEffect(() => {
    const onPop = (event: PopStateEvent) => {
      if (isOurEntry(event.state)) return;
      const handled = latest.current.onBack();
      // The handler's state changes land after this event; read them on the next turn.
      setTimeout(() => {
        if (handled && latest.current.needed && !isOurEntry(window.history.state)) {
          window.history.pushState({ [HISTORY_KEY]: latest.current.workspace }, '');
        }
      }, 0);
    };
    window.addEventListener('popstate', onPop);
    return () => window.removeEventListener('popstate', onPop);
  }, []);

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
}

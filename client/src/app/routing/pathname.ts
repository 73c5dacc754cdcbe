// The page's path as React state: the browser's back and forward buttons and in-app navigation
// both re-render the root.
import { useSyncExternalStore } from 'react';

const listeners = new Set<() => void>();

function subscribe(onChange: () => void): () => void {
  listeners.add(onChange);
  window.addEventListener('popstate', onChange);
  return () => {
    listeners.delete(onChange);
    window.removeEventListener('popstate', onChange);
  };
}

export function usePathname(): string {
  return useSyncExternalStore(
    subscribe,
    () => window.location.pathname,
    () => '/',
  );
}

export function navigate(path: string): void {
  window.history.pushState(null, '', path);
  listeners.forEach((listener) => listener());
}

/** The administration portal's addresses are not part of this client. */
export function isPortalAdminPath(pathname: string): boolean {
  return pathname.toLowerCase().startsWith('/portal-admin');
}

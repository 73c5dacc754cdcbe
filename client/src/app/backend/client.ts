// The page's one way to the backend, wired at load: endpoints, desktop detection, health check
// and the backend client. Everything else reaches the backend through these exports.
import { createClient } from '@supabase/supabase-js';
import { isNativeWrapper } from '../nativeWrapper';
import { windowStorage } from '../browserStorage';
import { createAccessTokenGetter } from './accessToken';
import { createDesktopDetector, DESKTOP_PORT } from './desktop';
import { getDeviceIdFrom, platformKindOf, type PlatformKind } from './device';
import { createEdgeFunctionCaller } from './edgeFunction';
import { createFailoverFetch } from './failoverFetch';
import { createHealthCheck } from './healthCheck';
import { createEndpointState } from './preferredEndpoint';
import { API_PROXY_URL, APP_TARGET, APP_VERSION, BACKEND_URL, ENDPOINTS, PUBLISHABLE_KEY } from './settings';

export const AUTH_STORAGE_KEY = 'zv_v1_customer_auth';

const hasWindow = typeof window !== 'undefined';
const local = windowStorage('localStorage');
const session = windowStorage('sessionStorage');

const endpoints = createEndpointState({ endpoints: ENDPOINTS, session, local, now: Date.now });

const desktop = createDesktopDetector({
  location: hasWindow ? window.location : undefined,
  document: typeof document === 'undefined' ? undefined : document,
  session,
});
export const { isDesktopBuild, probeDesktopHost } = desktop;
if (hasWindow && window.location.port === DESKTOP_PORT) void probeDesktopHost();

const checkEndpointHealth = createHealthCheck({
  endpoints,
  proxy: API_PROXY_URL,
  backend: BACKEND_URL,
  publishableKey: PUBLISHABLE_KEY,
  fetch: (input, init) => fetch(input, init),
  hasWindow: () => hasWindow,
  isOffline: () => typeof navigator !== 'undefined' && navigator.onLine === false,
});
if (hasWindow) {
  void checkEndpointHealth();
  window.addEventListener('online', () => void checkEndpointHealth());
}

export const failoverFetch = createFailoverFetch({
  endpoints,
  proxy: API_PROXY_URL,
  fetch: (input, init) => fetch(input, init),
});

/** The address requests go to first; for callers that need a raw address. */
export function preferredEndpoint(): string {
  return endpoints.preferred() ?? API_PROXY_URL;
}

export function setPreferredEndpoint(origin: string): void {
  endpoints.setPreferred(origin);
}

export const backendClient = createClient(preferredEndpoint(), PUBLISHABLE_KEY, {
  auth: {
    persistSession: true,
    storageKey: AUTH_STORAGE_KEY,
    autoRefreshToken: true,
    detectSessionInUrl: false,
  },
  realtime: { params: { eventsPerSecond: 10 } },
  global: {
    fetch: failoverFetch,
    // Spelled as the library spells its own default, so this replaces it instead of joining it.
    headers: { 'X-Client-Info': `zelvora-${APP_TARGET}/${APP_VERSION}` },
  },
});

export function getDeviceId(): string {
  return getDeviceIdFrom({
    local,
    randomUUID: typeof crypto?.randomUUID === 'function' ? () => crypto.randomUUID() : undefined,
    now: Date.now,
    random: Math.random,
  });
}

export function getPlatformKind(): PlatformKind {
  return platformKindOf({
    hasWindow,
    isNativeWrapper: hasWindow && isNativeWrapper(window),
    isDesktopBuild,
    userAgent: typeof navigator === 'undefined' ? '' : navigator.userAgent,
    isStandalone:
      hasWindow &&
      typeof window.matchMedia === 'function' &&
      window.matchMedia('(display-mode: standalone)').matches,
  });
}

export const getAccessToken = createAccessTokenGetter(backendClient.auth, Date.now);

export const callEdgeFunction = createEdgeFunctionCaller({
  endpoints,
  proxy: API_PROXY_URL,
  publishableKey: PUBLISHABLE_KEY,
  fetch: (input, init) => fetch(input, init),
  getAccessToken: () => getAccessToken(),
  getDeviceId,
});

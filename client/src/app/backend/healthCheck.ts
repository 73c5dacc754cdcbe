// Finds a reachable endpoint at load and whenever the browser comes back online, so the first
// real request does not spend its time-out on a dead proxy.
import type { EndpointState } from './preferredEndpoint';

export const HEALTH_TIMEOUT_MS = 4_000;

export interface HealthCheckDeps {
  endpoints: EndpointState;
  proxy: string;
  backend: string;
  publishableKey: string;
  fetch: typeof fetch;
  hasWindow: () => boolean;
  isOffline: () => boolean;
}

export function createHealthCheck(deps: HealthCheckDeps): () => Promise<void> {
  let running = false;

  async function healthy(endpoint: string): Promise<boolean> {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), HEALTH_TIMEOUT_MS);
    try {
      const response = await deps.fetch(`${endpoint}/auth/v1/health`, {
        headers: { apikey: deps.publishableKey },
        signal: controller.signal,
      });
      return response.ok;
    } catch {
      return false;
    } finally {
      clearTimeout(timer);
    }
  }

  return async function checkEndpointHealth(): Promise<void> {
    if (running || !deps.hasWindow() || deps.endpoints.endpoints.length <= 1 || deps.isOffline()) return;
    running = true;
    try {
      if (deps.proxy !== '' && (await healthy(deps.proxy))) {
        deps.endpoints.setPreferred(deps.proxy);
        return;
      }
      if (deps.backend !== '' && deps.backend !== deps.proxy && (await healthy(deps.backend))) {
        deps.endpoints.setPreferred(deps.backend);
      }
    } finally {
      running = false;
    }
  };
}

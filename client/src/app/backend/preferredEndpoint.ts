// Which endpoint answered last. Remembered for 15 minutes in both storages, so a new tab
// starts with the endpoint that worked instead of waiting for the proxy's time-out again.
import { readKey, writeKey, type KeyValueStore } from '../browserStorage';

export const PREFERRED_ENDPOINT_KEY = 'zv_v1_preferred_endpoint';
export const PREFERRED_ENDPOINT_TTL_MS = 900_000;

export interface EndpointStateOptions {
  endpoints: readonly string[];
  session: KeyValueStore | undefined;
  local: KeyValueStore | undefined;
  now: () => number;
}

export interface EndpointState {
  readonly endpoints: readonly string[];
  preferred: () => string | undefined;
  setPreferred: (origin: string) => void;
  /** The preferred endpoint first, then the others in list order. */
  order: () => string[];
}

function validRecord(raw: string | null, endpoints: readonly string[], now: number): string | undefined {
  if (raw === null) return undefined;
  try {
    const record = JSON.parse(raw) as { origin?: unknown; ts?: unknown } | null;
    const { origin, ts } = record ?? {};
    if (typeof origin !== 'string' || !endpoints.includes(origin)) return undefined;
    if (typeof ts !== 'number' || !Number.isFinite(ts) || now - ts >= PREFERRED_ENDPOINT_TTL_MS)
      return undefined;
    return origin;
  } catch {
    return undefined;
  }
}

export function createEndpointState({ endpoints, session, local, now }: EndpointStateOptions): EndpointState {
  const at = now();
  let preferred =
    validRecord(readKey(session, PREFERRED_ENDPOINT_KEY), endpoints, at) ??
    validRecord(readKey(local, PREFERRED_ENDPOINT_KEY), endpoints, at) ??
    endpoints[0];
  return {
    endpoints,
    preferred: () => preferred,
    setPreferred(origin) {
      preferred = origin;
      const record = JSON.stringify({ origin, ts: now() });
      writeKey(session, PREFERRED_ENDPOINT_KEY, record);
      writeKey(local, PREFERRED_ENDPOINT_KEY, record);
    },
    order() {
      if (endpoints.length <= 1 || preferred === undefined) return [...endpoints];
      return [preferred, ...endpoints.filter((endpoint) => endpoint !== preferred)];
    },
  };
}

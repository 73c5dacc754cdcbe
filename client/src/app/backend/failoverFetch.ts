// The fetch behind every backend request: tries the endpoints in order with hard time-outs,
// remembers which one answered, and repeats late only what the backend cannot apply twice.
import type { EndpointState } from './preferredEndpoint';
import {
  LATE_RETRY_DELAY_MS,
  abortReason,
  abortableDelay,
  isRetryableStatus,
  isSafeToRepeat,
  startAttempt,
  timeoutForPath,
} from './requestRules';

export interface FailoverFetchOptions {
  endpoints: EndpointState;
  /** The API proxy, or "" when none is configured. */
  proxy: string;
  fetch: typeof fetch;
  /** The time-out of one attempt; the request rules' by default. */
  timeoutForPath?: (path: string) => number;
}

function addressOf(input: RequestInfo | URL): string {
  if (typeof input === 'string') return input;
  if (input instanceof URL) return input.href;
  return input.url;
}

/** The path after the endpoint the address begins with, or undefined for other addresses. */
function splitAddress(address: string, endpoints: readonly string[]): string | undefined {
  for (const endpoint of endpoints) {
    if (!address.startsWith(endpoint)) continue;
    const rest = address.slice(endpoint.length);
    if (rest === '' || rest.startsWith('/') || rest.startsWith('?')) return rest;
  }
  return undefined;
}

interface PreparedRequest {
  path: string;
  method: string;
  init: RequestInit;
}

async function prepare(input: RequestInfo | URL, init: RequestInit | undefined, path: string) {
  const request = input instanceof Request ? input : undefined;
  const method = (init?.method ?? request?.method ?? 'GET').toUpperCase();
  const headers = init?.headers ?? (init === undefined ? request?.headers : undefined);
  let body = init?.body;
  // A request object's body is a stream that can be read once; bytes can be sent again.
  if (body === undefined && init === undefined && request?.body && method !== 'GET' && method !== 'HEAD') {
    body = await request.arrayBuffer();
  }
  const prepared: PreparedRequest = {
    path,
    method,
    init: {
      ...init,
      method,
      ...(headers === undefined ? {} : { headers }),
      ...(body === undefined ? {} : { body }),
    },
  };
  return prepared;
}

export function createFailoverFetch({
  endpoints,
  proxy,
  fetch: send,
  timeoutForPath: attemptTimeout = timeoutForPath,
}: FailoverFetchOptions): typeof fetch {
  async function attempt(endpoint: string, request: PreparedRequest, callerSignal: AbortSignal | undefined) {
    const run = startAttempt(attemptTimeout(request.path), callerSignal);
    try {
      const response = await send(endpoint + request.path, { ...request.init, signal: run.signal });
      run.answered();
      return response;
    } catch (error) {
      run.release();
      throw error;
    }
  }

  return async function failoverFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
    const address = addressOf(input);
    const path = splitAddress(address, endpoints.endpoints);
    if (path === undefined) return send(input, init);

    const request = await prepare(input, init, path);
    const callerSignal = init?.signal ?? (input instanceof Request ? input.signal : undefined) ?? undefined;
    let retryable: Response | undefined;
    let lastError: { error: unknown } | undefined;
    const order = endpoints.order();

    for (const [index, endpoint] of order.entries()) {
      if (callerSignal?.aborted) throw abortReason(callerSignal);
      try {
        const response = await attempt(endpoint, request, callerSignal);
        if (isRetryableStatus(response.status) && index < order.length - 1) {
          retryable = response;
          continue;
        }
        if (response.status < 500) endpoints.setPreferred(endpoint);
        return response;
      } catch (error) {
        lastError = { error };
        if (callerSignal?.aborted) throw error;
      }
    }

    if (retryable === undefined && proxy !== '' && isSafeToRepeat(request.method, path)) {
      if (!(await abortableDelay(LATE_RETRY_DELAY_MS, callerSignal)) && callerSignal) {
        throw abortReason(callerSignal);
      }
      try {
        const response = await attempt(proxy, request, callerSignal);
        if (response.status < 500) endpoints.setPreferred(proxy);
        return response;
      } catch (error) {
        lastError = { error };
        if (callerSignal?.aborted) throw error;
      }
    }

    if (retryable !== undefined) return retryable;
    if (lastError) throw lastError.error;
    throw new Error('NETWORK_UNREACHABLE');
  };
}

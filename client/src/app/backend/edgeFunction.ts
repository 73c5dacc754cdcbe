// Calls of the backend's edge functions, answered as one result shape that never throws.
import type { EndpointState } from './preferredEndpoint';
import {
  LATE_RETRY_DELAY_MS,
  abortableDelay,
  isFunctionCallSafeToRepeat,
  isRetryableStatus,
  startAttempt,
  timeoutForFunction,
} from './requestRules';

export interface EdgeError {
  code: string;
  message: string;
}

export type EdgeResult<T = unknown> =
  { ok: true; status: number; data: T } | { ok: false; status: number; data?: unknown; error: EdgeError };

export interface EdgeCallOptions {
  /** null: an anonymous call; not given: the current session's token. */
  accessToken?: string | null;
  method?: string;
  signal?: AbortSignal;
  idempotent?: boolean;
}

export const NETWORK_ERROR_MESSAGE = 'تعذر الاتصال بالخادم — تحقق من اتصال الإنترنت وحاول مجدداً.';
export const INVALID_JSON_MESSAGE = 'استجابة غير متوقعة من الخادم.';
export const SERVER_FAILURE_MESSAGE = 'تعذر إتمام العملية على الخادم.';

export interface EdgeFunctionDeps {
  endpoints: EndpointState;
  proxy: string;
  publishableKey: string;
  fetch: typeof fetch;
  getAccessToken: () => Promise<string | null>;
  getDeviceId: () => string;
}

interface Answer {
  status: number;
  ok: boolean;
  text: string;
}

function parseBody(text: string): unknown {
  if (text.trim() === '') return {};
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return { ok: false, error: { code: 'INVALID_JSON', message: INVALID_JSON_MESSAGE } };
  }
}

function errorOf(data: unknown, status: number): EdgeError {
  const error = data !== null && typeof data === 'object' ? (data as { error?: unknown }).error : undefined;
  const fields = error !== null && typeof error === 'object' ? (error as Record<string, unknown>) : {};
  const code = typeof fields.code === 'string' && fields.code !== '' ? fields.code : `HTTP_${status}`;
  const message =
    typeof fields.message === 'string' && fields.message !== '' ? fields.message : SERVER_FAILURE_MESSAGE;
  return { code, message };
}

export function toEdgeResult<T>(answer: Answer | undefined): EdgeResult<T> {
  if (answer === undefined) {
    return { ok: false, status: 0, error: { code: 'NETWORK_ERROR', message: NETWORK_ERROR_MESSAGE } };
  }
  const data = parseBody(answer.text);
  const refused = data !== null && typeof data === 'object' && (data as { ok?: unknown }).ok === false;
  if (!answer.ok || refused)
    return { ok: false, status: answer.status, data, error: errorOf(data, answer.status) };
  return { ok: true, status: answer.status, data: data as T };
}

export function createEdgeFunctionCaller(deps: EdgeFunctionDeps) {
  return async function callEdgeFunction<T = unknown>(
    name: string,
    body?: unknown,
    options: EdgeCallOptions = {},
  ): Promise<EdgeResult<T>> {
    const method = (options.method ?? 'POST').toUpperCase();
    const { signal } = options;
    const token = options.accessToken !== undefined ? options.accessToken : await deps.getAccessToken();
    const headers: Record<string, string> = {
      apikey: deps.publishableKey,
      'x-zelvora-device': deps.getDeviceId(),
    };
    if (method !== 'GET') headers['Content-Type'] = 'application/json';
    if (token) headers.Authorization = `Bearer ${token}`;
    const json = method === 'GET' ? undefined : (JSON.stringify(body) as string | undefined);
    const init: RequestInit = { method, headers, ...(json === undefined ? {} : { body: json }) };
    const timeoutMs = timeoutForFunction(name);

    // The whole attempt, body included, runs under the time-out.
    async function attempt(endpoint: string): Promise<Answer> {
      const run = startAttempt(timeoutMs, signal);
      try {
        const response = await deps.fetch(`${endpoint}/functions/v1/${name}`, {
          ...init,
          signal: run.signal,
        });
        const text = await response.text();
        return { status: response.status, ok: response.ok, text };
      } finally {
        run.release();
      }
    }

    let kept: Answer | undefined;
    const order = deps.endpoints.order();
    for (const [index, endpoint] of order.entries()) {
      if (signal?.aborted) break;
      try {
        const answer = await attempt(endpoint);
        kept = answer;
        if (isRetryableStatus(answer.status) && index < order.length - 1) continue;
        if (answer.status < 500) deps.endpoints.setPreferred(endpoint);
        break;
      } catch {
        kept = undefined;
        if (signal?.aborted) break;
      }
    }

    if (
      kept === undefined &&
      !signal?.aborted &&
      deps.proxy !== '' &&
      isFunctionCallSafeToRepeat(name, method, body, options.idempotent)
    ) {
      try {
        if (await abortableDelay(LATE_RETRY_DELAY_MS, signal)) {
          const answer = await attempt(deps.proxy);
          if (answer.status < 500) deps.endpoints.setPreferred(deps.proxy);
          kept = answer;
        }
      } catch {
        // Nothing answered: the network error below.
      }
    }
    return toEdgeResult<T>(kept);
  };
}

export type CallEdgeFunction = ReturnType<typeof createEdgeFunctionCaller>;

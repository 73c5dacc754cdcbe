// Time-outs and repeat rules shared by the failover fetch and the edge-function calls.

export const LATE_RETRY_DELAY_MS = 500;
const LONG_FUNCTION_TIMEOUT_MS = 42_000;
const FUNCTION_TIMEOUT_MS = 12_000;
const REST_TIMEOUT_MS = 7_500;

/** Procedures that the backend applies once per identifier, so a repeat cannot double them. */
const REPEATABLE_PROCEDURES = [
  '/rest/v1/rpc/apply_outbox_mutation_v1',
  '/rest/v1/rpc/rpc_batch_gps_breadcrumbs',
  '/rest/v1/rpc/rpc_sync_visible_ids',
  '/rest/v1/rpc/rpc_manager_inspect_driver_day',
];

/** Gateway failures and the proxy's own 52x answers: the next endpoint may do better. */
export function isRetryableStatus(status: number): boolean {
  return status === 502 || status === 503 || status === 504 || (status >= 520 && status <= 530);
}

function isLongFunction(name: string): boolean {
  return name.startsWith('ai-') || name.includes('ai-excel');
}

export function timeoutForPath(path: string): number {
  if (path.startsWith('/functions/v1/ai-') || path.includes('ai-excel')) return LONG_FUNCTION_TIMEOUT_MS;
  if (path.startsWith('/functions/v1/')) return FUNCTION_TIMEOUT_MS;
  return REST_TIMEOUT_MS;
}

export function timeoutForFunction(name: string): number {
  return isLongFunction(name) ? LONG_FUNCTION_TIMEOUT_MS : FUNCTION_TIMEOUT_MS;
}

export function isSafeToRepeat(method: string, path: string): boolean {
  if (method === 'GET' || method === 'HEAD' || method === 'OPTIONS') return true;
  const withoutQuery = path.split('?')[0] ?? '';
  return REPEATABLE_PROCEDURES.includes(withoutQuery);
}

const REPEATABLE_ACTIONS = ['list', 'active', 'snapshot', 'get_keys'];

export function isFunctionCallSafeToRepeat(
  name: string,
  method: string,
  body: unknown,
  idempotent: boolean | undefined,
): boolean {
  if (idempotent === true || method === 'GET' || name === 'auth-login') return true;
  const fields = body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  const { action } = fields;
  if (typeof action === 'string' && REPEATABLE_ACTIONS.includes(action)) return true;
  if (action !== 'repair_rpc') return false;
  const rpcName = fields.rpc_name;
  return (
    rpcName === undefined || rpcName === null || rpcName === '' || rpcName === 'apply_outbox_mutation_v1'
  );
}

export function endpointTimeoutError(): Error {
  const error = new Error('ENDPOINT_TIMEOUT');
  error.name = 'TimeoutError';
  return error;
}

export function abortReason(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException('Aborted', 'AbortError');
}

/** Waits; answers false as soon as the caller aborts meanwhile. */
export function abortableDelay(ms: number, signal: AbortSignal | undefined): Promise<boolean> {
  return new Promise((resolve) => {
    if (signal?.aborted) {
      resolve(false);
      return;
    }
    const onAbort = () => {
      clearTimeout(timer);
      resolve(false);
    };
    const timer = setTimeout(() => {
      signal?.removeEventListener('abort', onAbort);
      resolve(true);
    }, ms);
    signal?.addEventListener('abort', onAbort, { once: true });
  });
}

export interface Attempt {
  signal: AbortSignal;
  /** Once an answer has arrived: no time-out any more, the caller can still abort its body. */
  answered: () => void;
  /** The attempt failed: nothing of it remains. */
  release: () => void;
}

/** An attempt's signal: aborted with "ENDPOINT_TIMEOUT" after the time-out, or with the caller. */
export function startAttempt(timeoutMs: number, callerSignal: AbortSignal | undefined): Attempt {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(endpointTimeoutError()), timeoutMs);
  const forward = () => controller.abort(abortReason(callerSignal as AbortSignal));
  callerSignal?.addEventListener('abort', forward, { once: true });
  return {
    signal: controller.signal,
    answered: () => clearTimeout(timer),
    release() {
      clearTimeout(timer);
      callerSignal?.removeEventListener('abort', forward);
    },
  };
}

// What a failed mutation means for its entry: wait (pause), sign in again, give up until the
// user decides (permanent), or try again later (transient).

export type PushErrorClass = 'pause' | 'sign_in' | 'permanent' | 'transient';

export interface BackendError {
  message?: unknown;
  code?: unknown;
}

const PAUSE_MESSAGES = ['READ_ONLY_IMPERSONATION', 'REPAIR_SESSION_REQUIRED', 'SUPER_ADMIN_ONLY'];
const PAUSE_CODES = ['REPAIR_SESSION_REQUIRED', 'SUPER_ADMIN_ONLY'];
const SIGN_IN_CODES = ['INVALID_TOKEN', 'JWT_EXPIRED', 'UNAUTHORIZED'];
const SIGN_IN_MESSAGES = [
  'JWT EXPIRED',
  'JWT_EXPIRED',
  'INVALID JWT',
  'EXPIRED TOKEN',
  'INVALID_TOKEN',
  'AUTHENTICATION REQUIRED',
];
/** Database codes of conflicts, cancellations and lost connections: worth another try. */
const TRANSIENT_DATABASE_CODES = ['40001', '40P01', '57014', '53300', '08000', '08003', '08006'];
export const REJECTION_CODES = [
  'CURRENCY_MISMATCH',
  'CURRENCY_LOCKED_WITH_BALANCE',
  'UNAUTHORIZED_PRICE_OVERRIDE',
  'PRICE_OVERRIDE_LIMIT_EXCEEDED',
  'FORBIDDEN',
  'SUPER_ADMIN_ONLY',
  'REPAIR_SESSION_REQUIRED',
  'TARGET_NOT_FOUND',
  'REPAIR_VALIDATION_ERROR',
  'INVALID_MUTATION_FIELDS',
  'VALIDATION_ERROR',
  'INVALID_VOUCHER_AMOUNT',
  'INVALID_COORDINATES',
  'UNSUPPORTED_ENTITY_TYPE',
  'CUSTOMER_NOT_FOUND',
  'DRIVER_NOT_FOUND',
  'SETTLEMENT_NOT_FOUND',
  'PRODUCT_NOT_FOUND',
  'GROUP_NOT_FOUND',
];

const text = (value: unknown) => (typeof value === 'string' ? value : '');

export function errorMessage(error: BackendError): string {
  return text(error.message);
}

export function errorCode(error: BackendError): string {
  return text(error.code).trim().toUpperCase();
}

export function classifyPushError(error: BackendError): PushErrorClass {
  const message = errorMessage(error);
  const upper = message.toUpperCase();
  const code = errorCode(error);

  if (PAUSE_MESSAGES.some((word) => message.includes(word)) || PAUSE_CODES.includes(code)) return 'pause';
  if (
    !upper.includes('UNAUTHORIZED_PRICE_OVERRIDE') &&
    (SIGN_IN_CODES.includes(code) ||
      SIGN_IN_MESSAGES.some((word) => upper.includes(word)) ||
      /\bUNAUTHORIZED\b/.test(upper))
  ) {
    return 'sign_in';
  }
  const databaseRejection =
    code !== '' &&
    !TRANSIENT_DATABASE_CODES.includes(code) &&
    (code.startsWith('22') || code.startsWith('23') || code === '42501');
  if (databaseRejection || REJECTION_CODES.some((word) => upper.includes(word) || code === word)) {
    return 'permanent';
  }
  return 'transient';
}

export const MAX_BACKOFF_MS = 45_000;

/** The wait after the n-th failed attempt: 2, 4, 8, 16 s, then 32 s. */
export function backoffMs(attempt: number): number {
  return Math.min(MAX_BACKOFF_MS, 2 ** Math.min(Math.max(attempt, 0), 5) * 1_000);
}

// What the browser, the backend client and the failover fetch say when no answer came back at all:
// the server is down, refuses connections, or did not answer in time.
const NO_ANSWER =
  /failed to fetch|networkerror|network request failed|load failed|fetch failed|err_connection|NETWORK_UNREACHABLE|NETWORK_ERROR|ENDPOINT_TIMEOUT|timeouterror|aborterror/i;

/** Whether a failure means the server was not reached, as opposed to a refusal it answered. */
export function isNoAnswer(failure: BackendError | string | null | undefined): boolean {
  if (failure === null || failure === undefined) return false;
  const text = typeof failure === 'string' ? failure : `${errorMessage(failure)} ${errorCode(failure)}`;
  return NO_ANSWER.test(text);
}

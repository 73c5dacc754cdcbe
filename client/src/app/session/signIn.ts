// Signing in through the "auth-login" function, and installing the answer on the device.
import {
  clearLocalCompanyData,
  companyFromRow,
  userFromRow,
  type Company,
  type User,
} from '../../core/store';
import { removeKey, writeKey } from '../browserStorage';
import { APP_VERSION } from '../backend/settings';
import { accountSwitchRefusal, isAccountSwitch } from './accountSwitch';
import type { AppServices } from './services';
import {
  DRIVING_MODE_KEY,
  LAST_COMPANY_KEY,
  LAST_USER_KEY,
  SESSION_USER_KEY,
  SUPPORT_VIEW_KEY,
} from './storageKeys';
import type { PullResult } from '../../core/sync/pullOnce';

export const INVALID_CREDENTIALS = 'بيانات الدخول غير صحيحة، يرجى التأكد والمحاولة مجدداً.';
export const SESSION_INSTALL_FAILED = 'تعذر تفعيل جلسة الدخول. يرجى المحاولة مجدداً.';
export const ADMIN_INVALID_CREDENTIALS = 'بيانات الدخول غير صالحة لبوابة الإدارة.';
export const ADMIN_SESSION_INSTALL_FAILED = 'تعذر تفعيل جلسة بوابة الإدارة.';
/** The first pull may go on in the background after this. */
export const FIRST_PULL_WAIT_MS = 3_500;

export type SignInAnswer =
  { ok: true; user: User; company: Company | null; pull: Promise<PullResult> } | { ok: false; error: string };

interface LoginAnswer {
  session?: { access_token?: unknown; refresh_token?: unknown } | null;
  user?: unknown;
  company?: unknown;
  permissions?: unknown;
  error?: { message?: unknown };
}

async function callLogin(
  services: AppServices,
  identifier: string,
  password: string,
  portal: 'customer' | 'admin',
) {
  const result = await services.callEdgeFunction<LoginAnswer>(
    'auth-login',
    {
      identifier: identifier.trim(),
      password,
      portal,
      device_fingerprint: services.getDeviceId(),
      platform: services.getPlatformKind(),
      app_version: APP_VERSION,
    },
    { accessToken: null },
  );
  const data = result.data as LoginAnswer | undefined;
  const session = data?.session;
  if (
    result.ok &&
    session &&
    typeof session.access_token === 'string' &&
    typeof session.refresh_token === 'string'
  ) {
    return {
      ok: true as const,
      data: data ?? {},
      tokens: { access_token: session.access_token, refresh_token: session.refresh_token },
    };
  }
  const serverMessage = data?.error?.message;
  // Nothing answered: say so instead of blaming the password.
  const fallback = !result.ok && result.status === 0 ? result.error.message : undefined;
  return {
    ok: false as const,
    message: typeof serverMessage === 'string' && serverMessage !== '' ? serverMessage : fallback,
  };
}

function settleWithin<T>(promise: Promise<T>, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    void promise.finally(() => {
      clearTimeout(timer);
      resolve();
    });
  });
}

export async function signInCustomer(
  services: AppServices,
  identifier: string,
  password: string,
): Promise<SignInAnswer> {
  const { db, local, session } = services;
  const login = await callLogin(services, identifier, password, 'customer');
  if (!login.ok) return { ok: false, error: login.message ?? INVALID_CREDENTIALS };

  const company = login.data.company ? companyFromRow(login.data.company) : null;
  const user = userFromRow(login.data.user);
  const companyId = company?.id || user.companyId || '';

  if (await isAccountSwitch(db, local, user.id, companyId)) {
    const pending = await db.outbox.count();
    if (pending > 0) return { ok: false, error: accountSwitchRefusal(pending) };
    await clearLocalCompanyData(db, { includeOutbox: true });
  }

  const installed = await services.auth.setSession(login.tokens).catch((error: unknown) => ({ error }));
  if (installed.error) return { ok: false, error: SESSION_INSTALL_FAILED };

  const now = new Date(services.now()).toISOString();
  await db.transaction('rw', [db.companies, db.users, db.savedAccounts, db.meta], async () => {
    if (company) await db.companies.put(company);
    await db.users.put(user);
    await db.savedAccounts.put({
      userId: user.id,
      username: user.username,
      fullName: user.fullName,
      role: user.role,
      companyId,
      companyName: company?.name ?? '',
      lastUsedAt: now,
    });
    // Without cursors the next pull reads everything again.
    await db.meta.where('key').startsWith(`last_pulled_at_${companyId}`).delete();
  });

  const pull = companyId
    ? services.sync
        .pullCompany(companyId, { incremental: false, pruneDeleted: true })
        .catch((): PullResult => ({ ok: false, error: 'PULL_ERROR' }))
    : Promise.resolve<PullResult>({ ok: false, error: 'COMPANY_READ_FAILED' });
  await settleWithin(pull, FIRST_PULL_WAIT_MS);

  removeKey(session, DRIVING_MODE_KEY);
  writeKey(local, SESSION_USER_KEY, user.id);
  writeKey(local, LAST_COMPANY_KEY, companyId);
  writeKey(local, LAST_USER_KEY, user.id);
  return { ok: true, user, company, pull };
}

/** The administration portal's sign-in; this client offers no screen for it. */
export async function signInAdministrator(
  services: AppServices,
  identifier: string,
  password: string,
): Promise<SignInAnswer> {
  const { db, local, session } = services;
  const login = await callLogin(services, identifier, password, 'admin');
  if (!login.ok) return { ok: false, error: login.message ?? ADMIN_INVALID_CREDENTIALS };
  const installed = await services.auth.setSession(login.tokens).catch((error: unknown) => ({ error }));
  if (installed.error) return { ok: false, error: ADMIN_SESSION_INSTALL_FAILED };
  await clearLocalCompanyData(db, { includeOutbox: true, includeAdmin: true });
  removeKey(session, SUPPORT_VIEW_KEY);
  removeKey(session, DRIVING_MODE_KEY);
  const { permissions } = login.data;
  const user = userFromRow(
    login.data.user,
    permissions !== null && typeof permissions === 'object'
      ? (permissions as Record<string, unknown>)
      : undefined,
  );
  await db.users.put(user);
  writeKey(local, SESSION_USER_KEY, user.id);
  return {
    ok: true,
    user,
    company: null,
    pull: Promise.resolve<PullResult>({ ok: false, error: 'COMPANY_READ_FAILED' }),
  };
}

// Services of the application context for tests: the real local database (in memory), a
// scripted sign-in function and an authentication stand-in that records what it was asked.
import { vi } from 'vitest';
import { db } from '../../core/store';
import type { EdgeResult } from '../backend/edgeFunction';
import type { AppServices, AuthEvent } from '../session/services';
import { createSyncEngine, type SyncEngine } from '../../core/sync/syncEngine';
import { memoryBackend } from '../../core/sync/testing/memoryBackend';
import { memoryStore } from './scriptedFetch';

export interface LoginAccount {
  id: string;
  username: string;
  password: string;
  role?: string;
  fullName?: string;
  companyId?: string;
  companyName?: string;
  isActive?: boolean;
}

export function loginAnswer(account: LoginAccount): EdgeResult {
  const companyId = account.companyId ?? 'company-1';
  return {
    ok: true,
    status: 200,
    data: {
      ok: true,
      session: { access_token: `access-${account.id}`, refresh_token: `refresh-${account.id}` },
      user: {
        id: account.id,
        company_id: companyId,
        role: account.role ?? 'driver',
        full_name: account.fullName ?? account.username,
        username: account.username,
        is_active: account.isActive ?? true,
      },
      company: { id: companyId, name: account.companyName ?? 'شركة النور', active_exchange_rate: 11500 },
    },
  };
}

export const WRONG_PASSWORD: EdgeResult = {
  ok: false,
  status: 401,
  data: { ok: false, error: { code: 'INVALID_CREDENTIALS', message: 'كلمة المرور غير صحيحة' } },
  error: { code: 'INVALID_CREDENTIALS', message: 'كلمة المرور غير صحيحة' },
};

export function fakeServices(accounts: LoginAccount[] = []) {
  const listeners = new Set<(event: AuthEvent) => void>();
  let session: { access_token: string } | null = null;
  const auth = {
    setSession: vi.fn(
      (tokens: { access_token: string; refresh_token: string }): Promise<{ error: unknown }> => {
        session = { access_token: tokens.access_token };
        return Promise.resolve({ error: null });
      },
    ),
    getSession: vi.fn((): Promise<{ data: { session: unknown } }> => Promise.resolve({ data: { session } })),
    signOut: vi.fn((): Promise<{ error: unknown }> => {
      session = null;
      listeners.forEach((listener) => listener('SIGNED_OUT'));
      return Promise.resolve({ error: null });
    }),
    onAuthStateChange: vi.fn((callback: (event: AuthEvent) => void) => {
      listeners.add(callback);
      return { data: { subscription: { unsubscribe: () => listeners.delete(callback) } } };
    }),
  };
  const callEdgeFunction = vi.fn((name: string, body?: unknown): Promise<EdgeResult> => {
    const { identifier, password } = (body ?? {}) as { identifier?: string; password?: string };
    const account = accounts.find((item) => item.username === identifier && item.password === password);
    if (name !== 'auth-login') return Promise.reject(new Error(`unexpected function ${name}`));
    return Promise.resolve(account ? loginAnswer(account) : WRONG_PASSWORD);
  });
  const now = () => Date.parse('2025-03-01T09:00:00.000Z');
  const backend = memoryBackend();
  const engine = createSyncEngine({
    db,
    backend: backend.backend,
    now,
    isBrowserOnline: () => navigator.onLine,
    readSupportView: () => null,
  });
  const pullCompany = vi.fn<SyncEngine['pullCompany']>(() => Promise.resolve({ ok: true, changedCount: 0 }));
  const pushOutbox = vi.fn<SyncEngine['pushOutbox']>(() =>
    Promise.resolve({ flushed: 0, remaining: 0, permanentFailed: 0, state: 'synced' }),
  );
  const services = {
    db,
    auth,
    callEdgeFunction: callEdgeFunction as unknown as AppServices['callEdgeFunction'],
    getAccessToken: vi.fn(() => Promise.resolve(session?.access_token ?? null)),
    getDeviceId: () => 'zv-customer-test-device',
    getPlatformKind: () => 'windows_web' as const,
    sync: { ...engine, pullCompany, pushOutbox },
    snapshotDelivery: {},
    requestPersistentStorage: vi.fn(() => Promise.resolve()),
    authStorageKey: 'zv_v1_customer_auth',
    local: memoryStore(),
    session: memoryStore(),
    now,
  } satisfies AppServices;
  return {
    services,
    auth,
    callEdgeFunction,
    pullCompany,
    pushOutbox,
    backend,
    /** An authentication event as the backend client would announce it. */
    emit: (event: AuthEvent) => listeners.forEach((listener) => listener(event)),
  };
}

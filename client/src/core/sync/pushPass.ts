// One pass over the outbox: every sendable entry goes to the backend in creation order, one at a
// time, and leaves the outbox only when the backend accepted it.
import type { OutboxEntry, SyncState, ZelvoraDatabase } from '../store';
import type { SupportView } from '../rules/supportView';
import type { Row, SyncBackend } from './backendPort';
import { setEntitySyncState } from './entitySyncState';
import { dependsOnHeldBack, emptyHeldBack, entryCustomer, holdBack } from './holdBack';
import { parsePayload } from './payloadFields';
import {
  backoffMs,
  classifyPushError,
  errorCode,
  errorMessage,
  isNoAnswer,
  type BackendError,
} from './pushErrors';
import { syncedTables } from './outboxKinds';
import { markSending } from './sendingNow';

export const APPLY_MUTATION = 'apply_outbox_mutation_v1';
export const PAUSE_DELAY_MS = 30_000;
export const SIGN_IN_RETRY_MS = 2_000;

export interface PushOptions {
  forceRetryAll?: boolean;
  impersonationSessionId?: string;
  impersonationReadOnly?: boolean;
  activeCompanyId?: string;
  actorUserId?: string;
}

export interface PushResult {
  flushed: number;
  remaining: number;
  permanentFailed: number;
  state: SyncState;
  /** True when the server answered some entry (accepting or refusing it), false when every
   * entry tried got no answer at all; absent when nothing was tried. */
  reached?: boolean;
}

export interface PushDeps {
  db: ZelvoraDatabase;
  backend: SyncBackend;
  now: () => number;
  isBrowserOnline: () => boolean;
  readSupportView: () => SupportView | null;
  announceDataUpdated: (companyId: string) => void;
}

type Outcome = { ok: true; data: unknown } | { ok: false; error: BackendError; thrown: boolean };

async function send(backend: SyncBackend, entry: OutboxEntry, payload: Row): Promise<Outcome> {
  try {
    const answer = await backend.rpc(APPLY_MUTATION, {
      p_mutation_id: entry.id,
      p_company_id: entry.companyId,
      p_entity_type: entry.entityType,
      p_entity_id: entry.entityId,
      p_payload: payload,
    });
    return answer.error ? { ok: false, error: answer.error, thrown: false } : { ok: true, data: answer.data };
  } catch (error) {
    const isError = error instanceof Error;
    return { ok: false, error: isError ? { message: error.message } : {}, thrown: !isError };
  }
}

/** The server's number for an accepted invoice, read back when only a repeat was reported. */
async function acceptedInvoiceNumber(backend: SyncBackend, entry: OutboxEntry, data: unknown) {
  const answer = (typeof data === 'object' && data !== null ? data : {}) as Row;
  const stated = typeof answer.invoice_number === 'number' ? answer.invoice_number : 0;
  if (stated > 0 || answer.already_processed !== true) return stated;
  const read = await backend
    .select('invoices', { columns: 'invoice_number', eq: { id: entry.entityId }, limit: 1 })
    .catch(() => null);
  const value = read?.data?.[0]?.invoice_number;
  return typeof value === 'number' ? value : 0;
}

export function resultState(remaining: number, permanentFailed: number): SyncState {
  if (remaining === 0) return 'synced';
  return permanentFailed > 0 ? 'needs_attention' : 'offline_saved';
}

export async function summarizeOutbox(db: ZelvoraDatabase) {
  const entries = await db.outbox.toArray();
  const remaining = entries.length;
  const permanentFailed = entries.filter((entry) => entry.permanentFailure).length;
  return { remaining, permanentFailed, state: resultState(remaining, permanentFailed) };
}

export async function pushOutboxPass(
  deps: PushDeps,
  simulatedOffline: boolean,
  options: PushOptions = {},
): Promise<PushResult> {
  const { db, backend, now } = deps;
  const entries = await db.outbox.orderBy('id').toArray();
  const stored = deps.readSupportView();
  const supportViewActive = options.impersonationSessionId !== undefined || stored !== null;
  const readOnly = options.impersonationReadOnly ?? stored?.readOnly ?? false;
  const nothingSent = (state: SyncState): PushResult => ({
    flushed: 0,
    remaining: entries.length,
    permanentFailed: entries.filter((entry) => entry.permanentFailure).length,
    state,
  });

  if (!deps.isBrowserOnline() || simulatedOffline || (supportViewActive && readOnly)) {
    return nothingSent('offline_saved');
  }
  if (entries.length === 0) return nothingSent('synced');
  await backend.getAccessToken();
  const signedInUser = await backend.sessionUserId();
  if (signedInUser === null) return nothingSent('offline_saved');

  const held = emptyHeldBack();
  const retryAll = options.forceRetryAll === true;
  const flushedCompanies = new Set<string>();
  let flushed = 0;
  let reached: boolean | undefined;

  for (const entry of entries) {
    if (!supportViewActive && entry.actorUserId && entry.actorUserId !== signedInUser) continue;
    if (options.activeCompanyId !== undefined && entry.companyId !== options.activeCompanyId) continue;

    const payload = parsePayload(entry.payloadJson);
    const customer = entryCustomer(entry, payload);
    if (payload === null) {
      holdBack(
        held,
        entry,
        payload,
        entry.entityType === 'update_customer_gps' ? undefined : entry.customerId,
      );
      await setEntitySyncState(db, entry.entityType, entry.entityId, 'needs_attention');
      await db.outbox.update(entry.id, {
        attempts: entry.attempts + 1,
        lastError: 'CORRUPT_OUTBOX_JSON',
        permanentFailure: true,
      });
      continue;
    }
    if (
      (entry.permanentFailure && !retryAll) ||
      dependsOnHeldBack(held, entry, payload, customer) ||
      (entry.nextRetryAt > now() && !retryAll)
    ) {
      holdBack(held, entry, payload, customer);
      continue;
    }

    await setEntitySyncState(db, entry.entityType, entry.entityId, 'syncing');
    markSending(entry.id);
    try {
      const outcome = await send(backend, entry, payload);
      const answered = outcome.ok || !(outcome.thrown || isNoAnswer(outcome.error));
      reached = reached === true || answered;
      if (outcome.ok) {
        const number =
          entry.entityType === 'invoice' ? await acceptedInvoiceNumber(backend, entry, outcome.data) : 0;
        await db.transaction('rw', [db.outbox, ...syncedTables(db)], async () => {
          await setEntitySyncState(
            db,
            entry.entityType,
            entry.entityId,
            'synced',
            number > 0 ? { invoiceNumber: number } : {},
          );
          await db.outbox.delete(entry.id);
        });
        flushed += 1;
        flushedCompanies.add(entry.companyId);
        continue;
      }

      const message = errorMessage(outcome.error);
      const kind = outcome.thrown ? 'transient' : classifyPushError(outcome.error);
      if (kind === 'pause') {
        await setEntitySyncState(db, entry.entityType, entry.entityId, 'offline_saved');
        await db.outbox.update(entry.id, {
          lastError: message || errorCode(outcome.error) || 'REPAIR_SESSION_REQUIRED',
          nextRetryAt: now() + PAUSE_DELAY_MS,
        });
        break;
      }
      if (kind === 'sign_in') {
        await setEntitySyncState(db, entry.entityType, entry.entityId, 'offline_saved');
        await db.outbox.update(entry.id, {
          attempts: entry.attempts + 1,
          nextRetryAt: now() + SIGN_IN_RETRY_MS,
          lastError: message || 'JWT_EXPIRED',
        });
        await backend.refreshSession().catch(() => undefined);
        break;
      }
      if (kind === 'permanent') {
        await setEntitySyncState(db, entry.entityType, entry.entityId, 'needs_attention');
        await db.outbox.update(entry.id, {
          attempts: entry.attempts + 1,
          lastError: message || errorCode(outcome.error) || 'PERMANENT_SYNC_ERROR',
          permanentFailure: true,
        });
        holdBack(held, entry, payload, customer);
        continue;
      }
      holdBack(held, entry, payload, customer);
      await setEntitySyncState(db, entry.entityType, entry.entityId, 'offline_saved');
      await db.outbox.update(entry.id, {
        attempts: entry.attempts + 1,
        nextRetryAt: now() + backoffMs(entry.attempts + 1),
        lastError: message || (outcome.thrown ? 'sync_error' : 'TRANSIENT_RPC_ERROR'),
        permanentFailure: false,
      });
    } finally {
      markSending(null);
    }
  }

  const summary = await summarizeOutbox(db);
  for (const companyId of flushedCompanies) deps.announceDataUpdated(companyId);
  return { flushed, ...summary, ...(reached === undefined ? {} : { reached }) };
}

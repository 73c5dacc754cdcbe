// Recording a change for the backend, inside the caller's read-write transaction so the change
// and its entry are stored together or not at all.
import { newId, type OutboxEntry, type ZelvoraDatabase } from '../store';
import { COALESCING_KINDS, MERGING_KINDS, RATE_SENSITIVE_KINDS, type OutboxKind } from './outboxKinds';
import { parsePayload } from './payloadFields';
import { isBeingSent } from './sendingNow';

export interface OutboxRequest {
  companyId: string;
  actorUserId?: string;
  /** Only a kind the server applies: a misspelt one would be refused for good after the push. */
  entityType: OutboxKind;
  entityId: string;
  customerId?: string;
  payload: unknown;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const byId = (a: OutboxEntry, b: OutboxEntry) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

export async function enqueueOutbox(
  db: ZelvoraDatabase,
  request: OutboxRequest,
  now: () => number = Date.now,
): Promise<string> {
  let payload = request.payload;

  if (COALESCING_KINDS.has(request.entityType)) {
    const companyEntries = await db.outbox.where('companyId').equals(request.companyId).toArray();
    const found = companyEntries
      .filter(
        (entry) =>
          entry.entityType === request.entityType &&
          entry.entityId === request.entityId &&
          entry.attempts === 0 &&
          !entry.permanentFailure &&
          !isBeingSent(entry.id),
      )
      .sort(byId);
    const newest = found.at(-1);
    const rateMustStay =
      newest !== undefined &&
      request.entityType === 'company_exchange_rate' &&
      companyEntries.some((entry) => RATE_SENSITIVE_KINDS.has(entry.entityType) && entry.id > newest.id);

    if (newest !== undefined && !rateMustStay) {
      if (MERGING_KINDS.has(request.entityType)) {
        const merged: Record<string, unknown> = {};
        for (const entry of found) Object.assign(merged, parsePayload(entry.payloadJson) ?? {});
        payload = isPlainObject(payload) ? { ...merged, ...payload } : merged;
      }
      await db.outbox.bulkDelete(found.map((entry) => entry.id));
    }
  }

  const entry: OutboxEntry = {
    id: newId(),
    companyId: request.companyId,
    entityType: request.entityType,
    entityId: request.entityId,
    payloadJson: JSON.stringify(payload ?? null),
    createdAt: new Date(now()).toISOString(),
    attempts: 0,
    nextRetryAt: 0,
    permanentFailure: false,
  };
  if (request.actorUserId !== undefined) entry.actorUserId = request.actorUserId;
  if (request.customerId !== undefined && request.customerId !== '') entry.customerId = request.customerId;
  await db.outbox.add(entry);
  return entry.id;
}

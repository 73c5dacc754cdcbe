// Outbox entries for the sync tests, in creation order unless an id is given.
import type { OutboxEntry } from '../../store';

let sequence = 0;

export function outboxEntry(
  fields: Partial<OutboxEntry> & { entityType: string; payload?: unknown },
): OutboxEntry {
  sequence += 1;
  const { payload, ...rest } = fields;
  return {
    id: `0000-${String(sequence).padStart(6, '0')}`,
    companyId: 'company-1',
    actorUserId: 'driver-1',
    entityId: `${fields.entityType}-${sequence}`,
    payloadJson: JSON.stringify(payload ?? {}),
    createdAt: '2025-03-01T09:00:00.000Z',
    attempts: 0,
    nextRetryAt: 0,
    permanentFailure: false,
    ...rest,
  };
}

// The sync state of the local record an outbox entry stands for.
import type { SyncState, ZelvoraDatabase } from '../store';
import { recordTableOf } from './outboxKinds';

export async function setEntitySyncState(
  db: ZelvoraDatabase,
  kind: string,
  entityId: string,
  state: SyncState,
  extra: Record<string, unknown> = {},
): Promise<void> {
  const table = recordTableOf(kind);
  if (table === undefined || entityId === '') return;
  await db.table(table).update(entityId, { ...extra, syncState: state });
}

// Giving up on an entry: it leaves the outbox, and a record that existed only for it leaves the
// device unless the server already has it; a full pull then restores the server's figures.
import type { ZelvoraDatabase } from '../store';
import { setEntitySyncState } from './entitySyncState';
import { RECORD_CREATING_KINDS, recordTableOf, syncedTables } from './outboxKinds';

export interface DiscardDeps {
  db: ZelvoraDatabase;
  isBrowserOnline: () => boolean;
  pullFull: (companyId: string) => Promise<unknown>;
}

export async function discardOutboxEntry(deps: DiscardDeps, entryId: string): Promise<boolean> {
  const { db } = deps;
  const entry = await db.outbox.get(entryId);
  if (!entry) return false;

  await db.transaction('rw', [db.outbox, ...syncedTables(db)], async () => {
    await db.outbox.delete(entry.id);
    const tableName = recordTableOf(entry.entityType);
    if (!RECORD_CREATING_KINDS.has(entry.entityType) || tableName === undefined) {
      await setEntitySyncState(db, entry.entityType, entry.entityId, 'synced');
      return;
    }
    const table = db.table<{ syncState?: string }, string>(tableName);
    const record = await table.get(entry.entityId);
    if (record && record.syncState !== 'synced') await table.delete(entry.entityId);
    if (entry.entityType === 'invoice') {
      await db.damagedQuarantine
        .where('companyId')
        .equals(entry.companyId)
        .filter((item) => item.invoiceId === entry.entityId && item.syncState !== 'synced')
        .delete();
    }
  });

  if (deps.isBrowserOnline()) await deps.pullFull(entry.companyId).catch(() => undefined);
  return true;
}

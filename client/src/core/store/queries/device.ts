// What the device itself keeps: saved sign-ins, map packs and the unsent changes.
import type { ZelvoraDatabase } from '../database';
import type { MapPack, SavedAccount } from '../records';

const SHOWN_ACCOUNTS = 3;

/** The latest working accounts signed in on this device, newest first. */
export function recentAccounts(db: ZelvoraDatabase): Promise<SavedAccount[]> {
  return db.savedAccounts
    .orderBy('lastUsedAt')
    .reverse()
    .filter((account) => account.role === 'driver' || account.role === 'manager')
    .limit(SHOWN_ACCOUNTS)
    .toArray();
}

export function mapPacks(db: ZelvoraDatabase): Promise<MapPack[]> {
  return db.mapPacks.toArray();
}

export function pendingOutboxCount(db: ZelvoraDatabase): Promise<number> {
  return db.outbox.count();
}

export function failedOutboxCount(db: ZelvoraDatabase): Promise<number> {
  return db.outbox.filter((entry) => entry.permanentFailure).count();
}

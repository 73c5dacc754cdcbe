// The emergency copy of everything not yet on the server, with a digest so a support agent can
// tell a complete file from a damaged one.
import { todayBusinessDate, type ZelvoraDatabase } from '../store';

export const SNAPSHOT_FORMAT = 'zv-emergency-snapshot-v1';
export const SNAPSHOT_APP_VERSION = 'Zelvora v1.0';

export interface SnapshotOwner {
  companyId: string | null;
  companyName: string;
  userId: string | null;
  userName: string;
}

export type Digest = (text: string) => Promise<string>;

/** Lower-case hexadecimal SHA-256 of the UTF-8 text, or "" without Web Crypto. */
export const sha256Hex: Digest = async (text) => {
  const subtle = globalThis.crypto?.subtle as SubtleCrypto | undefined;
  if (!subtle) return '';
  const digest = await subtle.digest('SHA-256', new TextEncoder().encode(text));
  return [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
};

export async function buildEmergencySnapshot(
  db: ZelvoraDatabase,
  owner: SnapshotOwner,
  now: number,
  digest: Digest = sha256Hex,
) {
  const notSynced = <T extends { syncState?: string }>(rows: T[]) =>
    rows.filter((row) => row.syncState !== 'synced');
  const [outbox, posDrafts, invoices, vouchers, expenses] = await Promise.all([
    db.outbox.orderBy('id').toArray(),
    db.posDrafts.toArray(),
    db.invoices.toArray().then(notSynced),
    db.vouchers.toArray().then(notSynced),
    db.expenses.toArray().then(notSynced),
  ]);
  const body = {
    format: SNAPSHOT_FORMAT,
    appVersion: SNAPSHOT_APP_VERSION,
    exportedAt: new Date(now).toISOString(),
    companyId: owner.companyId,
    companyName: owner.companyName,
    userId: owner.userId,
    userName: owner.userName,
    counts: {
      outbox: outbox.length,
      posDrafts: posDrafts.length,
      unsyncedInvoices: invoices.length,
      unsyncedVouchers: vouchers.length,
      unsyncedExpenses: expenses.length,
    },
    outbox,
    posDrafts,
    unsyncedInvoices: invoices,
    unsyncedVouchers: vouchers,
    unsyncedExpenses: expenses,
  };
  const sha256 = await digest(JSON.stringify(body)).catch(() => '');
  return {
    text: JSON.stringify({ ...body, sha256 }, null, 2),
    filename: `zv-emergency-${todayBusinessDate(new Date(now))}-${String(now).slice(-5)}.json`,
    count: outbox.length + posDrafts.length,
  };
}

export interface SnapshotDelivery {
  /** Each answers whether it delivered the file. */
  share?: (file: File) => Promise<boolean>;
  download?: (blob: Blob, filename: string) => boolean;
  copy?: (text: string) => Promise<boolean>;
}

export async function deliverSnapshot(
  delivery: SnapshotDelivery,
  text: string,
  filename: string,
): Promise<boolean> {
  const attempts = [
    () => delivery.share?.(new File([text], filename, { type: 'application/json' })) ?? false,
    () =>
      delivery.download?.(new Blob([text], { type: 'application/json;charset=utf-8;' }), filename) ?? false,
    () => delivery.copy?.(text) ?? false,
  ];
  for (const attempt of attempts) {
    try {
      if (await attempt()) return true;
    } catch {
      // The next way may work.
    }
  }
  return false;
}

import { createHash } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { invoiceFromRow, ZelvoraDatabase } from '../store';
import { buildEmergencySnapshot, deliverSnapshot } from './emergencySnapshot';
import { outboxEntry } from './testing/outboxFixture';

const NOW = Date.parse('2025-03-01T21:30:12.345Z');
const OWNER = { companyId: 'company-1', companyName: 'شركة النور', userId: 'driver-1', userName: 'سامر' };
let db: ZelvoraDatabase;

beforeEach(() => {
  db = new ZelvoraDatabase('snapshot-test');
});
afterEach(() => db.delete());

describe('buildEmergencySnapshot', () => {
  it('holds the unsent work with a SHA-256 of its compact text, named by the business date', async () => {
    await db.outbox.bulkPut([outboxEntry({ entityType: 'expense' }), outboxEntry({ entityType: 'invoice' })]);
    await db.invoices.bulkPut([
      { ...invoiceFromRow({ id: 'sent', company_id: 'company-1' }), syncState: 'synced' },
      { ...invoiceFromRow({ id: 'kept', company_id: 'company-1' }), syncState: 'offline_saved' },
    ]);
    await db.posDrafts.put({ id: 'driver-1_c1', payloadJson: '{}', updatedAt: 't' });
    const snapshot = await buildEmergencySnapshot(db, OWNER, NOW);
    const parsed = JSON.parse(snapshot.text) as Record<string, unknown>;
    const { sha256, ...body } = parsed;
    expect(Object.keys(parsed).at(-1)).toBe('sha256');
    expect(sha256).toBe(createHash('sha256').update(JSON.stringify(body), 'utf8').digest('hex'));
    expect(parsed.counts).toEqual({
      outbox: 2,
      posDrafts: 1,
      unsyncedInvoices: 1,
      unsyncedVouchers: 0,
      unsyncedExpenses: 0,
    });
    expect((parsed.unsyncedInvoices as { id: string }[]).map((row) => row.id)).toEqual(['kept']);
    // 21:30 UTC is already the next day in the business zone.
    expect(snapshot.filename).toBe('zv-emergency-2025-03-02-12345.json');
    expect(snapshot.count).toBe(3);
    expect(snapshot.text).toContain('\n  "format": "zv-emergency-snapshot-v1",');
  });

  it('still writes a file with empty lists and zero counts, and "" without a digest', async () => {
    const snapshot = await buildEmergencySnapshot(db, { ...OWNER, companyId: null }, NOW, () =>
      Promise.reject(new Error('no crypto')),
    );
    expect(JSON.parse(snapshot.text)).toMatchObject({
      companyId: null,
      counts: { outbox: 0, posDrafts: 0, unsyncedInvoices: 0, unsyncedVouchers: 0, unsyncedExpenses: 0 },
      outbox: [],
      sha256: '',
    });
  });
});

describe('deliverSnapshot', () => {
  it('tries share, then download, then the clipboard, and says whether one worked', async () => {
    const tried: string[] = [];
    const ok = await deliverSnapshot(
      {
        share: () => {
          tried.push('share');
          return Promise.reject(new Error('cancelled'));
        },
        download: () => {
          tried.push('download');
          return false;
        },
        copy: () => {
          tried.push('copy');
          return Promise.resolve(true);
        },
      },
      '{}',
      'f.json',
    );
    expect([ok, tried]).toEqual([true, ['share', 'download', 'copy']]);
    expect(await deliverSnapshot({}, '{}', 'f.json')).toBe(false);
  });
});

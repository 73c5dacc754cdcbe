import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { damagedItemFromRow, invoiceFromRow, settlementFromRow, ZelvoraDatabase } from '../store';
import { discardOutboxEntry } from './discardOutboxEntry';
import { outboxEntry } from './testing/outboxFixture';

let db: ZelvoraDatabase;

beforeEach(() => {
  db = new ZelvoraDatabase('discard-test');
});
afterEach(() => db.delete());

describe('discardOutboxEntry', () => {
  it('removes a rejected invoice with its unsent damaged items and pulls everything again', async () => {
    await db.invoices.put({
      ...invoiceFromRow({ id: 'inv', company_id: 'company-1' }),
      syncState: 'needs_attention',
    });
    await db.damagedQuarantine.bulkPut([
      {
        ...damagedItemFromRow({ id: 'dq1', company_id: 'company-1', invoice_id: 'inv' }),
        syncState: 'offline_saved',
      },
      {
        ...damagedItemFromRow({ id: 'dq2', company_id: 'company-1', invoice_id: 'other' }),
        syncState: 'offline_saved',
      },
    ]);
    const entry = outboxEntry({ entityType: 'invoice', entityId: 'inv', permanentFailure: true });
    await db.outbox.put(entry);
    const pullFull = vi.fn(() => Promise.resolve());
    expect(await discardOutboxEntry({ db, isBrowserOnline: () => true, pullFull }, entry.id)).toBe(true);
    expect([await db.outbox.count(), await db.invoices.count()]).toEqual([0, 0]);
    expect((await db.damagedQuarantine.toArray()).map((item) => item.id)).toEqual(['dq2']);
    expect(pullFull).toHaveBeenCalledWith('company-1');
  });

  it('marks the settlement of a rejected approval as synced, and pulls nothing offline', async () => {
    await db.settlements.put({
      ...settlementFromRow({ id: 'st', company_id: 'company-1' }),
      syncState: 'needs_attention',
    });
    const entry = outboxEntry({ entityType: 'approve_settlement', entityId: 'st' });
    await db.outbox.put(entry);
    const pullFull = vi.fn(() => Promise.resolve());
    await discardOutboxEntry({ db, isBrowserOnline: () => false, pullFull }, entry.id);
    expect((await db.settlements.get('st'))?.syncState).toBe('synced');
    expect(pullFull).not.toHaveBeenCalled();
  });

  it('keeps a record the server already has and answers false for an unknown entry', async () => {
    await db.invoices.put({ ...invoiceFromRow({ id: 'inv', company_id: 'company-1' }), syncState: 'synced' });
    const entry = outboxEntry({ entityType: 'invoice', entityId: 'inv' });
    await db.outbox.put(entry);
    const deps = { db, isBrowserOnline: () => false, pullFull: () => Promise.resolve() };
    await discardOutboxEntry(deps, entry.id);
    expect(await db.invoices.count()).toBe(1);
    expect(await discardOutboxEntry(deps, 'missing')).toBe(false);
  });
});

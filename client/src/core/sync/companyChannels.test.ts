import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { companyFromRow, userFromRow, ZelvoraDatabase } from '../store';
import { createCompanyChannels } from './companyChannels';
import type { PullResult } from './pullOnce';
import { memoryBackend, type MemoryBackend } from './testing/memoryBackend';
import { outboxEntry } from './testing/outboxFixture';

let db: ZelvoraDatabase;
let server: MemoryBackend;
let pulls: number;
let changes: number;

function channels() {
  return createCompanyChannels({
    db,
    backend: server.backend,
    now: () => 1_000,
    pullCompany: () => {
      pulls += 1;
      return Promise.resolve<PullResult>({ ok: true, changedCount: changes });
    },
  });
}

beforeEach(() => {
  // The in-memory database schedules its work with setImmediate, which stays real.
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  db = new ZelvoraDatabase('channels-test');
  server = memoryBackend();
  pulls = 0;
  changes = 1;
});
afterEach(async () => {
  vi.useRealTimers();
  await db.delete();
});

describe('company channels', () => {
  it('collapses three table events within 250 ms into one pull and reports the change', async () => {
    const onDataChanged = vi.fn();
    channels().subscribeCompanyChanges('company-1', { onDataChanged });
    for (const table of ['invoices', 'customers', 'invoices']) {
      server.emitChange('zv_db_company-1', table);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(pulls).toBe(0);
    await vi.advanceTimersByTimeAsync(250);
    expect(pulls).toBe(1);
    expect(onDataChanged).toHaveBeenCalledTimes(1);
  });

  it('pulls 120 ms after a broadcast notice, and after a reconnection but not the first confirmation', async () => {
    channels().subscribeCompanyChanges('company-1');
    server.emitBroadcast('company_control:company-1', 'DATA_UPDATED', { ts: 5 });
    await vi.advanceTimersByTimeAsync(119);
    expect(pulls).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(pulls).toBe(1);
    server.emitStatus('zv_db_company-1', 'SUBSCRIBED');
    await vi.advanceTimersByTimeAsync(500);
    expect(pulls).toBe(1);
    server.emitStatus('zv_db_company-1', 'SUBSCRIBED');
    await vi.advanceTimersByTimeAsync(100);
    expect(pulls).toBe(2);
  });

  it('ignores events of closed subscriptions and a pending debounce after closing', async () => {
    const channel = channels();
    channel.subscribeCompanyChanges('company-1');
    server.emitChange('zv_db_company-1', 'invoices');
    channel.unsubscribeCompanyChanges();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(pulls).toBe(0);
    expect(server.channels.every((item) => item.closed)).toBe(true);
  });

  it('moves a driver’s position from a DRIVER_GPS broadcast, ignoring one without coordinates', async () => {
    await db.users.put({
      ...userFromRow({ id: 'd1', company_id: 'company-1', role: 'driver' }),
      isOnline: false,
      offlineSince: 'x',
    });
    channels().subscribeCompanyChanges('company-1');
    server.emitBroadcast('company_gps:company-1', 'DRIVER_GPS', { driverId: 'd1', lat: Number.NaN, lng: 36 });
    server.emitBroadcast('company_gps:company-1', 'DRIVER_GPS', {
      driverId: 'd1',
      lat: 32.7,
      lng: 36.56,
      recordedAt: '2025-03-01T09:00:00.000Z',
    });
    await vi.waitFor(async () => expect((await db.users.get('d1'))?.lastLat).toBe(32.7));
    expect(await db.users.get('d1')).toMatchObject({
      lastLng: 36.56,
      lastGpsAt: '2025-03-01T09:00:00.000Z',
      lastSeenAt: '2025-03-01T09:00:00.000Z',
      isOnline: true,
      offlineSince: null,
    });
  });

  it('stores a changed company row, keeping a rate that is still unsent', async () => {
    await db.companies.put({
      ...companyFromRow({ id: 'company-1', name: 'قديم' }),
      activeExchangeRate: 13_000,
    });
    await db.outbox.put(outboxEntry({ entityType: 'company_exchange_rate', entityId: 'company-1' }));
    server.setTable('companies', [{ id: 'company-1', name: 'جديد', active_exchange_rate: 12_000 }]);
    channels().subscribeCompanyChanges('company-1');
    server.emitChange('zv_db_company-1', 'companies');
    await vi.waitFor(async () => expect((await db.companies.get('company-1'))?.name).toBe('جديد'));
    expect((await db.companies.get('company-1'))?.activeExchangeRate).toBe(13_000);
    expect(pulls).toBe(0);
  });

  it('announces DATA_UPDATED only on the live topic of the same company', () => {
    const channel = channels();
    channel.announceDataUpdated('company-1');
    channel.subscribeCompanyChanges('company-1');
    channel.announceDataUpdated('company-2');
    channel.announceDataUpdated('company-1');
    expect(server.sent).toEqual([
      { topic: 'company_control:company-1', event: 'DATA_UPDATED', payload: { ts: 1_000 } },
    ]);
  });
});

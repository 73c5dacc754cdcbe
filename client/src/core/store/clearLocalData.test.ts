import { Dexie } from 'dexie';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearLocalCompanyData } from './clearLocalData';
import { ZelvoraDatabase } from './database';
import { seedMapPacks } from './mapPacks';
import { metaKeys } from './metaKeys';
import { companyFromRow, customerFromRow, invoiceFromRow } from './rows';

const TEST_DB = 'clear-test';
let db: ZelvoraDatabase;

const KEPT_META = ['zv_device_setting', 'next_invoice', 'last_pulled_atX', 'prod_costs'];
const COMPANY_META = [
  'next_invoice_number',
  metaKeys.nextInvoiceNumber('c'),
  metaKeys.lastPulledAt('c'),
  metaKeys.lastPulledAt('c', 'invoices'),
  metaKeys.lastPrunedAt('c'),
  metaKeys.productCost('p'),
];

beforeEach(async () => {
  db = new ZelvoraDatabase(TEST_DB);
  await seedMapPacks(db);
  await db.companies.put(companyFromRow({ id: 'c' }));
  await db.customers.put(customerFromRow({ id: 'cu', company_id: 'c' }));
  await db.invoices.put(invoiceFromRow({ id: 'i', company_id: 'c' }));
  await db.posDrafts.put({ id: 'd_cu', payloadJson: '{}', updatedAt: 't' });
  await db.gpsBuffer.put({
    id: 'g',
    companyId: 'c',
    actorUserId: 'd',
    lat: 32.7,
    lng: 36.5,
    accuracyM: 5,
    speedKmh: 0,
    headingDeg: 0,
    recordedAt: 't',
  });
  await db.savedAccounts.put({
    userId: 'u',
    username: 'sami',
    fullName: 'سامي',
    role: 'driver',
    companyId: 'c',
    companyName: 'شركة',
    lastUsedAt: 't',
  });
  await db.outbox.put({
    id: 'o',
    companyId: 'c',
    entityType: 'invoice',
    entityId: 'i',
    payloadJson: '{}',
    createdAt: 't',
    attempts: 0,
    nextRetryAt: 0,
    permanentFailure: false,
  });
  await db.auditLogs.put({ id: 'a' });
  await db.meta.bulkPut([...KEPT_META, ...COMPANY_META].map((key) => ({ key, value: '1' })));
});

afterEach(async () => {
  db.close();
  await Dexie.delete(TEST_DB);
});

describe('clearLocalCompanyData', () => {
  it('wipes company data and company-scoped meta keys, keeping map packs, saved accounts and other keys', async () => {
    await clearLocalCompanyData(db);
    expect(await db.companies.count()).toBe(0);
    expect(await db.customers.count()).toBe(0);
    expect(await db.invoices.count()).toBe(0);
    expect(await db.posDrafts.count()).toBe(0);
    expect(await db.gpsBuffer.count()).toBe(0);
    expect((await db.meta.toCollection().primaryKeys()).sort()).toEqual([...KEPT_META].sort());
    expect(await db.mapPacks.count()).toBe(3);
    expect(await db.savedAccounts.count()).toBe(1);
    expect(await db.outbox.count()).toBe(1);
    expect(await db.auditLogs.count()).toBe(1);
  });

  it.each([
    [{ includeOutbox: true }, 0, 1],
    [{ includeAdmin: true }, 1, 0],
    [{ includeOutbox: true, includeAdmin: true }, 0, 0],
  ])('with %j leaves %s outbox entries and %s audit rows', async (options, outbox, audit) => {
    await clearLocalCompanyData(db, options);
    expect(await db.outbox.count()).toBe(outbox);
    expect(await db.auditLogs.count()).toBe(audit);
    expect(await db.mapPacks.count()).toBe(3);
    expect(await db.savedAccounts.count()).toBe(1);
  });

  it('changes nothing when a step fails', async () => {
    vi.spyOn(db.meta, 'bulkDelete').mockRejectedValue(new Error('quota'));
    await expect(clearLocalCompanyData(db, { includeOutbox: true })).rejects.toThrow('quota');
    expect(await db.companies.count()).toBe(1);
    expect(await db.invoices.count()).toBe(1);
    expect(await db.outbox.count()).toBe(1);
    expect(await db.meta.count()).toBe(KEPT_META.length + COMPANY_META.length);
  });
});

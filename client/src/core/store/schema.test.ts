import { Dexie } from 'dexie';
import { afterEach, describe, expect, it } from 'vitest';
import { ZelvoraDatabase } from './database';
import { DATABASE_NAME, declareSchema } from './schema';

const TEST_DB = 'schema-test';

afterEach(async () => {
  await Dexie.delete(TEST_DB);
});

/** Creates the database as an older client would have, with some rows. */
async function createAtVersion(version: number, fill: (db: Dexie) => Promise<unknown>): Promise<void> {
  const old = new Dexie(TEST_DB);
  declareSchema(old, version);
  await old.open();
  await fill(old);
  old.close();
}

function nativeStores(name: string): Promise<Record<string, string[]>> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(name);
    request.onerror = () => reject(request.error ?? new Error('open failed'));
    request.onsuccess = () => {
      const native = request.result;
      const stores: Record<string, string[]> = {};
      const tx = native.transaction(Array.from(native.objectStoreNames), 'readonly');
      for (const storeName of Array.from(native.objectStoreNames)) {
        stores[storeName] = Array.from(tx.objectStore(storeName).indexNames).sort();
      }
      native.close();
      resolve(stores);
    };
  });
}

describe('the current schema', () => {
  // primary key, then every index, as the application relies on them.
  const expected: Record<string, [string, string[]]> = {
    companies: ['id', []],
    users: ['id', ['companyId', 'role', 'username', 'isActive']],
    productGroups: ['id', ['companyId', 'sortOrder']],
    products: ['id', ['companyId', 'groupId', 'name', 'saleMode', 'isActive']],
    customers: ['id', ['companyId', 'assignedDriverId', 'area', 'isActive']],
    routePlanStops: [
      'id',
      ['companyId', 'driverId', 'weekday', 'customerId', '[companyId+driverId+weekday]'],
    ],
    shopRequests: ['id', ['companyId', 'requestedByDriver', 'status', 'createdAt']],
    invoices: [
      'id',
      [
        'invoiceNumber',
        'invoiceCode',
        'businessDate',
        'companyId',
        'driverId',
        'customerId',
        'createdAt',
        'status',
        'syncState',
        '[companyId+businessDate]',
        '[companyId+driverId+businessDate]',
      ],
    ],
    vouchers: [
      'id',
      [
        'businessDate',
        'companyId',
        'customerId',
        'collectedByUserId',
        'createdAt',
        'syncState',
        '[companyId+businessDate]',
        '[companyId+collectedByUserId+businessDate]',
      ],
    ],
    expenses: [
      'id',
      [
        'businessDate',
        'companyId',
        'driverId',
        'createdAt',
        'syncState',
        '[companyId+businessDate]',
        '[companyId+driverId+businessDate]',
      ],
    ],
    damagedQuarantine: ['id', ['companyId', 'driverId', 'productId', 'status', 'createdAt']],
    routeVisits: [
      'id',
      [
        'companyId',
        'driverId',
        'customerId',
        'dateStr',
        'visitDate',
        'outcome',
        '[companyId+visitDate]',
        '[companyId+dateStr]',
        '[companyId+driverId+dateStr]',
      ],
    ],
    settlements: ['id', ['companyId', 'driverId', 'dateStr', 'status', '[companyId+dateStr]']],
    notifications: ['id', ['companyId', 'isRead', 'createdAt']],
    outbox: [
      'id',
      ['companyId', 'actorUserId', 'entityType', 'customerId', 'createdAt', '[companyId+actorUserId]'],
    ],
    gpsBuffer: ['id', ['companyId', 'actorUserId', 'recordedAt']],
    auditLogs: ['id', ['actorId', 'targetCompanyId', 'createdAt']],
    geminiKeys: ['slot', ['status']],
    aiChatMessages: ['id', ['sessionId', 'createdAt']],
    mapPacks: ['id', ['mode', 'downloaded']],
    savedAccounts: ['userId', ['role', 'lastUsedAt']],
    posDrafts: ['id', ['updatedAt']],
    meta: ['key', []],
  };

  it('is named ZelvoraV1DB at version 5', () => {
    const db = new ZelvoraDatabase();
    expect(db.name).toBe(DATABASE_NAME);
    expect(DATABASE_NAME).toBe('ZelvoraV1DB');
    expect(db.verno).toBe(5);
  });

  it('declares exactly these tables, keys and indexes', () => {
    const db = new ZelvoraDatabase(TEST_DB);
    const actual = Object.fromEntries(
      db.tables.map((table) => [
        table.name,
        [table.schema.primKey.name, table.schema.indexes.map((index) => index.name).sort()],
      ]),
    );
    const wanted = Object.fromEntries(
      Object.entries(expected).map(([name, [key, indexes]]) => [name, [key, [...indexes].sort()]]),
    );
    expect(actual).toEqual(wanted);
  });

  it('creates the same stores in a new browser database', async () => {
    const db = new ZelvoraDatabase(TEST_DB);
    await db.open();
    db.close();
    const stores = await nativeStores(TEST_DB);
    expect(Object.keys(stores).sort()).toEqual(Object.keys(expected).sort());
    expect(stores.vouchers).not.toContain('[companyId+driverId+businessDate]');
  });
});

describe('upgrading an older database', () => {
  it('keeps version-3 rows, fills visitDate from dateStr and makes the new indexes usable', async () => {
    await createAtVersion(3, async (old) => {
      await old.table('routeVisits').bulkPut([
        {
          id: 'v1',
          companyId: 'c',
          driverId: 'd',
          customerId: 'a',
          dateStr: '2025-04-30',
          outcome: 'invoiced',
        },
        {
          id: 'v2',
          companyId: 'c',
          driverId: 'd',
          customerId: 'b',
          dateStr: '2025-04-30',
          visitDate: '2025-04-29',
        },
        { id: 'v3', companyId: 'c', driverId: 'd', customerId: 'e', dateStr: 20250430 },
        { id: 'v4', companyId: 'x', driverId: 'd', customerId: 'a', dateStr: '2025-04-30' },
      ]);
      await old
        .table('invoices')
        .put({ id: 'i1', companyId: 'c', driverId: 'd', businessDate: '2025-04-30' });
      await old
        .table('vouchers')
        .put({ id: 'r1', companyId: 'c', collectedByUserId: 'd', businessDate: '2025-04-30' });
      await old.table('outbox').put({ id: 'o1', companyId: 'c', actorUserId: 'd', entityType: 'invoice' });
      await old.table('gpsBuffer').put({ id: 'g1', companyId: 'c', actorUserId: 'd', recordedAt: 't' });
    });

    const db = new ZelvoraDatabase(TEST_DB);
    await db.open();
    const visits = await db.routeVisits.orderBy('id').toArray();
    expect(visits.map((visit) => [visit.id, visit.visitDate])).toEqual([
      ['v1', '2025-04-30'],
      ['v2', '2025-04-29'],
      ['v3', undefined],
      ['v4', '2025-04-30'],
    ]);
    expect(visits[0]).toMatchObject({ customerId: 'a', outcome: 'invoiced' });

    const ids = async (query: Promise<{ id: string }[]>) => (await query).map((row) => row.id).sort();
    expect(
      await ids(db.routeVisits.where('[companyId+visitDate]').equals(['c', '2025-04-30']).toArray()),
    ).toEqual(['v1']);
    expect(
      await ids(
        db.routeVisits.where('[companyId+driverId+dateStr]').equals(['c', 'd', '2025-04-30']).toArray(),
      ),
    ).toEqual(['v1', 'v2']);
    expect(
      await ids(
        db.invoices.where('[companyId+driverId+businessDate]').equals(['c', 'd', '2025-04-30']).toArray(),
      ),
    ).toEqual(['i1']);
    expect(
      await ids(
        db.vouchers
          .where('[companyId+collectedByUserId+businessDate]')
          .equals(['c', 'd', '2025-04-30'])
          .toArray(),
      ),
    ).toEqual(['r1']);
    expect(await ids(db.outbox.where('[companyId+actorUserId]').equals(['c', 'd']).toArray())).toEqual([
      'o1',
    ]);
    expect(await ids(db.gpsBuffer.where('actorUserId').equals('d').toArray())).toEqual(['g1']);
    db.close();
  });

  it('drops the van stock of version 1 and keeps everything else', async () => {
    await createAtVersion(1, async (old) => {
      await old.table('vanStock').put({ id: 's1', companyId: 'c', driverId: 'd', productId: 'p' });
      await old.table('products').put({ id: 'p', companyId: 'c', name: 'عصير' });
      await old.table('meta').put({ key: 'next_invoice_number:c', value: '1005' });
    });

    const db = new ZelvoraDatabase(TEST_DB);
    await db.open();
    expect(await db.products.get('p')).toMatchObject({ name: 'عصير' });
    expect(await db.meta.get('next_invoice_number:c')).toEqual({
      key: 'next_invoice_number:c',
      value: '1005',
    });
    db.close();
    expect(Object.keys(await nativeStores(TEST_DB))).not.toContain('vanStock');
  });
});

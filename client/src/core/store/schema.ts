// Every schema version the database has had. A database created under an earlier version
// upgrades in place through the versions it has not seen, so old versions are never edited.
import type { Dexie, Transaction } from 'dexie';

export const DATABASE_NAME = 'ZelvoraV1DB';

export interface SchemaVersion {
  version: number;
  /** Tables changed by this version: primary key first, then indexes; null deletes a table. */
  stores: Record<string, string | null>;
  upgrade?: (tx: Transaction) => Promise<unknown>;
}

export const SCHEMA_VERSIONS: readonly SchemaVersion[] = [
  {
    version: 1,
    stores: {
      companies: 'id',
      users: 'id, companyId, role, username',
      productGroups: 'id, companyId, sortOrder',
      products: 'id, companyId, groupId, name',
      customers: 'id, companyId, assignedDriverId, area',
      invoices: 'id, invoiceNumber, companyId, driverId, customerId, createdAt, syncState',
      vouchers: 'id, companyId, customerId, createdAt, syncState',
      expenses: 'id, companyId, driverId, createdAt',
      vanStock: 'id, companyId, driverId, productId',
      routeVisits: 'id, companyId, driverId, customerId, dateStr, outcome',
      settlements: 'id, companyId, driverId, dateStr, status',
      outbox: 'id, companyId, entityType, createdAt',
      auditLogs: 'id, actorId, targetCompanyId, createdAt',
      geminiKeys: 'slot, status',
      mapPacks: 'id, mode, downloaded',
      posDrafts: 'id, updatedAt',
      meta: 'key',
    },
  },
  {
    version: 2,
    stores: {
      users: 'id, companyId, role, username, isActive',
      customers: 'id, companyId, assignedDriverId, area, isActive',
      products: 'id, companyId, groupId, name, saleMode, isActive',
      invoices: 'id, invoiceNumber, companyId, driverId, customerId, createdAt, status, syncState',
      expenses: 'id, companyId, driverId, createdAt, syncState',
      routePlanStops: 'id, companyId, driverId, weekday, customerId, [companyId+driverId+weekday]',
      shopRequests: 'id, companyId, requestedByDriver, status, createdAt',
      damagedQuarantine: 'id, companyId, driverId, productId, status, createdAt',
      notifications: 'id, companyId, isRead, createdAt',
      aiChatMessages: 'id, sessionId, createdAt',
      savedAccounts: 'userId, role, lastUsedAt',
      vanStock: null,
    },
  },
  {
    version: 3,
    stores: {
      invoices:
        'id, invoiceNumber, invoiceCode, businessDate, companyId, driverId, customerId, createdAt, status, syncState',
      vouchers: 'id, businessDate, companyId, customerId, collectedByUserId, createdAt, syncState',
      expenses: 'id, businessDate, companyId, driverId, createdAt, syncState',
      outbox: 'id, companyId, entityType, customerId, createdAt',
      gpsBuffer: 'id, companyId, recordedAt',
    },
  },
  {
    version: 4,
    stores: {
      invoices:
        'id, invoiceNumber, invoiceCode, businessDate, companyId, driverId, customerId, createdAt, status, syncState, [companyId+businessDate], [companyId+driverId+businessDate]',
      vouchers:
        'id, businessDate, companyId, customerId, collectedByUserId, createdAt, syncState, [companyId+businessDate], [companyId+driverId+businessDate], [companyId+collectedByUserId+businessDate]',
      expenses:
        'id, businessDate, companyId, driverId, createdAt, syncState, [companyId+businessDate], [companyId+driverId+businessDate]',
      routeVisits:
        'id, companyId, driverId, customerId, dateStr, visitDate, outcome, [companyId+visitDate], [companyId+dateStr], [companyId+driverId+dateStr]',
      settlements: 'id, companyId, driverId, dateStr, status, [companyId+dateStr]',
      outbox: 'id, companyId, actorUserId, entityType, customerId, createdAt, [companyId+actorUserId]',
    },
    // Visits written before the visitDate index existed carry only dateStr.
    upgrade: (tx) =>
      tx
        .table('routeVisits')
        .toCollection()
        .modify((visit: Record<string, unknown>) => {
          if (
            (visit.visitDate === undefined || visit.visitDate === null) &&
            typeof visit.dateStr === 'string'
          ) {
            visit.visitDate = visit.dateStr;
          }
        }),
  },
  {
    version: 5,
    stores: {
      // Vouchers carry no driver field, so that index never matched anything.
      vouchers:
        'id, businessDate, companyId, customerId, collectedByUserId, createdAt, syncState, [companyId+businessDate], [companyId+collectedByUserId+businessDate]',
      gpsBuffer: 'id, companyId, actorUserId, recordedAt',
    },
  },
];

export const LATEST_SCHEMA_VERSION = 5;

/** Declares the versions up to `upTo` on a Dexie instance (tests open older layouts this way). */
export function declareSchema(db: Dexie, upTo = LATEST_SCHEMA_VERSION): void {
  for (const step of SCHEMA_VERSIONS) {
    if (step.version > upTo) break;
    const version = db.version(step.version).stores(step.stores);
    if (step.upgrade) version.upgrade(step.upgrade);
  }
}

// The page's one local database. Screens read it through live queries; every multi-table
// change runs in one read-write transaction.
import { Dexie, type Table } from 'dexie';
import type {
  AiChatMessageRow,
  AppNotification,
  AuditLogRow,
  Company,
  Customer,
  DamagedItem,
  Expense,
  GeminiKeyRow,
  GpsPoint,
  Invoice,
  MapPack,
  MetaEntry,
  OutboxEntry,
  PosDraft,
  Product,
  ProductGroup,
  RoutePlanStop,
  RouteVisit,
  SavedAccount,
  Settlement,
  ShopRequest,
  User,
  Voucher,
} from './records';
import { DATABASE_NAME, declareSchema } from './schema';

export class ZelvoraDatabase extends Dexie {
  declare companies: Table<Company, string>;
  declare users: Table<User, string>;
  declare productGroups: Table<ProductGroup, string>;
  declare products: Table<Product, string>;
  declare customers: Table<Customer, string>;
  declare routePlanStops: Table<RoutePlanStop, string>;
  declare shopRequests: Table<ShopRequest, string>;
  declare invoices: Table<Invoice, string>;
  declare vouchers: Table<Voucher, string>;
  declare expenses: Table<Expense, string>;
  declare damagedQuarantine: Table<DamagedItem, string>;
  declare routeVisits: Table<RouteVisit, string>;
  declare settlements: Table<Settlement, string>;
  declare notifications: Table<AppNotification, string>;
  declare outbox: Table<OutboxEntry, string>;
  declare gpsBuffer: Table<GpsPoint, string>;
  declare auditLogs: Table<AuditLogRow, string>;
  declare geminiKeys: Table<GeminiKeyRow, string | number>;
  declare aiChatMessages: Table<AiChatMessageRow, string>;
  declare mapPacks: Table<MapPack, string>;
  declare savedAccounts: Table<SavedAccount, string>;
  declare posDrafts: Table<PosDraft, string>;
  declare meta: Table<MetaEntry, string>;

  constructor(name = DATABASE_NAME) {
    super(name);
    declareSchema(this);
  }
}

export const db = new ZelvoraDatabase();

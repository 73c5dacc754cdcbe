// The records kept in the local database. Money fields ending in Minor are in the record's own
// currency, Syp in whole pounds, UsdCents in cents; fields ending in Milli are thousandths.
// Instants are ISO 8601 texts in UTC; date keys are YYYY-MM-DD business dates.

export type Currency = 'SYP' | 'USD';
export type SyncState = 'offline_saved' | 'syncing' | 'synced' | 'needs_attention';
export type UserRole = 'driver' | 'manager' | 'sub_admin' | 'super_admin';
export type WeekdayKey = 'sat' | 'sun' | 'mon' | 'tue' | 'wed' | 'thu' | 'fri';
export type DocumentStatus = 'posted' | 'voided';

export interface CompanyStats {
  drivers: number;
  activeDrivers: number;
  managers: number;
  onlineDrivers?: number;
  invoicesCount?: number;
  productsCount?: number;
}

export interface Company {
  id: string;
  name: string;
  code: string;
  managerName: string;
  phone: string;
  address: string;
  logoUrl?: string;
  invoiceFooterNote?: string;
  defaultCurrency: Currency;
  activeExchangeRate: number;
  createdAt: string;
  updatedAt?: string;
  allowManagerCreateDrivers: boolean;
  sypTreasury: number;
  usdTreasuryCents: number;
  healthScore?: number;
  lastActivityAt?: string;
  stats?: CompanyStats;
}

export interface User {
  id: string;
  companyId: string | null;
  role: UserRole;
  fullName: string;
  username: string;
  phone?: string;
  vehicleName?: string;
  isActive: boolean;
  canOverridePrice: boolean;
  maxOverridePercent: number | null;
  canAddCustomers: boolean;
  canUpdateShopGps: boolean;
  canCollectDebtOnly: boolean;
  subAdminPermissions?: Record<string, unknown>;
  lastSeenAt?: string;
  lastGpsAt?: string;
  lastLat?: number;
  lastLng?: number;
  isOnline: boolean;
  offlineSince: string | null;
  updatedAt?: string;
}

export interface ProductGroup {
  id: string;
  companyId: string;
  name: string;
  sortOrder: number;
  updatedAt?: string;
}

export type SaleMode = 'unit' | 'weight';

export interface Product {
  id: string;
  companyId: string;
  groupId: string;
  name: string;
  sku?: string;
  saleMode: SaleMode;
  piecesPerCarton: number;
  baseCurrency: Currency;
  cartonPriceMinor: number;
  piecePriceMode: 'auto' | 'custom';
  customPiecePriceMinor?: number;
  pricePerKgMinor: number;
  packageWeightMilli: number;
  warehouseBasePieces: number;
  warehouseWeightMilli: number;
  isActive: boolean;
  updatedAt: string;
}

export interface Customer {
  id: string;
  companyId: string;
  name: string;
  ownerName?: string;
  area: string;
  phone: string;
  currency: Currency;
  /** Positive: the shop owes the company. */
  balanceMinor: number;
  creditLimitMinor?: number;
  lat: number;
  lng: number;
  /** "" when no driver is assigned. */
  assignedDriverId: string;
  visitDays: WeekdayKey[];
  sortOrder: number;
  lastVisitAt?: string;
  notes?: string;
  isActive: boolean;
  updatedAt?: string;
  /** Only on a customer created on this device. */
  openingBalanceMinor?: number;
}

export interface RoutePlanStop {
  id: string;
  companyId: string;
  driverId: string;
  customerId: string;
  /** 0 = Saturday .. 6 = Friday. */
  weekday: number;
  position: number;
  updatedAt: string;
}

export type ShopRequestStatus = 'pending' | 'approved' | 'rejected';

export interface ShopRequest {
  id: string;
  companyId: string;
  requestedByDriver: string;
  driverName: string;
  name: string;
  area: string;
  phone: string;
  ownerName?: string;
  currency: Currency;
  lat: number;
  lng: number;
  note?: string;
  status: ShopRequestStatus;
  approvedCustomerId?: string;
  createdAt: string;
  updatedAt?: string;
  syncState: SyncState;
}

export type SaleUnit = 'carton' | 'piece' | 'kg';

export interface InvoiceLine {
  id: string;
  productId: string;
  productName: string;
  unit: SaleUnit;
  piecesPerCarton: number;
  quantity: number;
  /** Only on kg lines. */
  quantityMilli?: number;
  basePieces: number;
  officialUnitPriceMinor: number;
  soldUnitPriceMinor: number;
  lineTotalMinor: number;
  isPriceOverridden: boolean;
  overrideReason?: string;
  isBonusFree: boolean;
}

export interface InvoiceReturn {
  id: string;
  productId: string;
  productName: string;
  unit: SaleUnit;
  piecesPerCarton: number;
  quantity: number;
  quantityMilli?: number;
  basePieces: number;
  unitPriceMinor: number;
  lineTotalMinor: number;
  condition: 'sellable' | 'damaged';
  reason?: string;
}

export interface Invoice {
  id: string;
  invoiceNumber: number;
  invoiceCode?: string;
  businessDate?: string;
  companyId: string;
  driverId: string;
  customerId: string;
  driverName: string;
  customerName: string;
  customerArea: string;
  currency: Currency;
  exchangeRateAtSale: number;
  lines: InvoiceLine[];
  returns: InvoiceReturn[];
  grossSalesMinor: number;
  returnsTotalMinor: number;
  netTotalMinor: number;
  previousBalanceMinor: number;
  totalBalanceBeforePaymentMinor: number;
  paidMinor: number;
  splitPaidOtherCurrencyMinor?: number;
  newBalanceDueMinor: number;
  equivalentSyp: number;
  equivalentUsdCents: number;
  hasPriceOverride: boolean;
  status: DocumentStatus;
  voidedAt?: string;
  voidReason?: string;
  amendedAt?: string;
  amendmentReason?: string;
  notes?: string;
  amendmentHistory?: Record<string, unknown>[];
  createdAt: string;
  updatedAt?: string;
  syncState: SyncState;
}

export interface Voucher {
  id: string;
  voucherNumber?: string;
  businessDate?: string;
  companyId: string;
  customerId: string;
  customerName: string;
  collectedByUserId: string;
  collectedByName: string;
  source: 'driver' | 'manager_hq';
  currency: Currency;
  amountMinor: number;
  exchangeRateAtCollection: number;
  status: DocumentStatus;
  notes?: string;
  createdAt: string;
  updatedAt?: string;
  syncState: SyncState;
}

export type ExpenseCategory = 'fuel' | 'maintenance' | 'food' | 'other';

export interface Expense {
  id: string;
  companyId: string;
  driverId: string;
  businessDate?: string;
  category: ExpenseCategory;
  description: string;
  currency: Currency;
  amountMinor: number;
  status: DocumentStatus;
  createdAt: string;
  updatedAt?: string;
  syncState: SyncState;
}

export interface DamagedItem {
  id: string;
  companyId: string;
  driverId: string;
  productId: string;
  customerId?: string;
  invoiceId?: string;
  /** Pieces, or thousandths of a kilogram for a product sold by weight. */
  basePieces: number;
  currency: Currency;
  valueMinor: number;
  reason?: string;
  /** "with_driver" until a manager settles it, then the resolution (e.g. "written_off"). */
  status: string;
  resolvedAt?: string;
  resolvedBy?: string;
  resolutionNotes?: string;
  syncState: SyncState;
  createdAt: string;
}

export interface RouteVisit {
  id: string;
  companyId: string;
  driverId: string;
  customerId: string;
  dateStr: string;
  /** Always equal to dateStr. */
  visitDate: string;
  outcome: string;
  invoiceId?: string;
  note?: string;
  completedAt?: string;
  lat?: number;
  lng?: number;
  updatedAt?: string;
}

export type SettlementStatus = 'pending_manager' | 'approved' | 'disputed' | 'superseded';

export interface Settlement {
  id: string;
  companyId: string;
  driverId: string;
  driverName: string;
  dateStr: string;
  expectedSyp: number;
  handedSyp: number;
  varianceSyp: number;
  expectedUsdCents: number;
  handedUsdCents: number;
  varianceUsdCents: number;
  status: SettlementStatus;
  approvedBy?: string;
  notes?: string;
  createdAt: string;
  approvedAt?: string;
  updatedAt?: string;
  syncState: SyncState;
}

export interface AppNotification {
  id: string;
  companyId: string;
  /** null: for everyone in the company. */
  recipientUserId: string | null;
  kind: string;
  title: string;
  body: string;
  entityType?: string;
  entityId?: string;
  isRead: boolean;
  createdAt: string;
}

export interface OutboxEntry {
  id: string;
  companyId: string;
  actorUserId?: string;
  entityType: string;
  entityId: string;
  customerId?: string;
  payloadJson: string;
  createdAt: string;
  attempts: number;
  /** Milliseconds since the epoch. */
  nextRetryAt: number;
  permanentFailure: boolean;
  lastError?: string;
}

export interface GpsPoint {
  id: string;
  companyId: string;
  actorUserId: string;
  lat: number;
  lng: number;
  accuracyM: number;
  speedKmh: number;
  headingDeg: number;
  batteryPct?: number;
  recordedAt: string;
}

export type MapPackMode = 'basic' | 'detailed' | 'satellite';

export interface MapPack {
  id: string;
  name: string;
  subtitle: string;
  sizeMb: number;
  mode: MapPackMode;
  version: string;
  downloaded: boolean;
  downloadProgress: number;
  active: boolean;
  comingSoon?: boolean;
  downloadsCount: number;
}

export interface SavedAccount {
  userId: string;
  username: string;
  fullName: string;
  role: UserRole;
  companyId: string;
  companyName: string;
  lastUsedAt: string;
}

export interface PosDraft {
  /** driver id + "_" + customer id */
  id: string;
  payloadJson: string;
  updatedAt: string;
}

export interface MetaEntry {
  key: string;
  value: string;
}

/** Rows of the administration portal's tables; this client only declares and clears them. */
export interface AuditLogRow {
  id: string;
  actorId?: string;
  targetCompanyId?: string;
  createdAt?: string;
  [column: string]: unknown;
}

export interface GeminiKeyRow {
  slot: string | number;
  status?: string;
  [column: string]: unknown;
}

export interface AiChatMessageRow {
  id: string;
  sessionId?: string;
  createdAt?: string;
  [column: string]: unknown;
}

// What the outbox still has to send, as the pull needs it: a server row must not overwrite a
// local change that has not reached the server yet.
import type { Company, OutboxEntry } from '../store';
import { invoiceProductIds, parsePayload, textField } from './payloadFields';

export interface PendingSets {
  ids: Set<string>;
  customerEntries: Set<string>;
  productEntries: Set<string>;
  invoices: Set<string>;
  balances: Set<string>;
  positions: Set<string>;
  stock: Set<string>;
  permissions: Set<string>;
  resolutions: Set<string>;
  routeDays: Set<string>;
  visitKeys: Set<string>;
  kinds: Set<string>;
  /** A treasury-moving entry is waiting: the local treasury figures stay. */
  treasury: boolean;
}

const NOT_IDS = new Set(['update_customer_gps', 'adjust_product_stock']);

function isApproval(payload: Record<string, unknown> | null): boolean {
  return payload?.decision === 'approved';
}

export function buildPendingSets(entries: readonly OutboxEntry[]): PendingSets {
  const sets: PendingSets = {
    ids: new Set(),
    customerEntries: new Set(),
    productEntries: new Set(),
    invoices: new Set(),
    balances: new Set(),
    positions: new Set(),
    stock: new Set(),
    permissions: new Set(),
    resolutions: new Set(),
    routeDays: new Set(),
    visitKeys: new Set(),
    kinds: new Set(),
    treasury: false,
  };
  for (const entry of entries) {
    const kind = entry.entityType;
    const payload = parsePayload(entry.payloadJson);
    sets.kinds.add(kind);
    if (!NOT_IDS.has(kind)) sets.ids.add(entry.entityId);
    switch (kind) {
      case 'customer':
        sets.customerEntries.add(entry.entityId);
        sets.balances.add(entry.entityId);
        break;
      case 'product':
        sets.productEntries.add(entry.entityId);
        sets.stock.add(entry.entityId);
        break;
      case 'adjust_product_stock':
        sets.stock.add(entry.entityId);
        break;
      case 'invoice': {
        sets.invoices.add(entry.entityId);
        for (const id of invoiceProductIds(payload)) sets.stock.add(id);
        break;
      }
      case 'update_customer_gps':
        sets.positions.add(entry.entityId);
        break;
      case 'driver_permissions':
        sets.permissions.add(entry.entityId);
        break;
      case 'resolve_damaged_quarantine':
        sets.resolutions.add(entry.entityId);
        break;
      case 'approve_settlement':
        sets.treasury = true;
        break;
      case 'voucher':
        if (payload === null || payload.source !== 'driver') sets.treasury = true;
        break;
      case 'weekly_route_day': {
        const driver = textField(payload, 'driverId');
        if (driver !== undefined && typeof payload?.weekday === 'number') {
          sets.routeDays.add(`${driver}_${payload.weekday}`);
        }
        break;
      }
      case 'review_shop_request': {
        if (!isApproval(payload)) break;
        const approved = textField(payload, 'approvedCustomerId', 'approved_customer_id');
        if (approved !== undefined) {
          sets.ids.add(approved);
          sets.customerEntries.add(approved);
          sets.balances.add(approved);
        }
        const driver = textField(payload, 'assignDriverId');
        if (driver !== undefined && typeof payload?.weekday === 'number') {
          sets.routeDays.add(`${driver}_${payload.weekday}`);
        }
        break;
      }
    }
    if (kind === 'invoice' || kind === 'voucher' || kind === 'driver_voucher') {
      const customer = entry.customerId || textField(payload, 'customerId');
      if (customer) sets.balances.add(customer);
    }
    const visitKey = pendingVisitKey(entry, payload);
    if (visitKey !== undefined) sets.visitKeys.add(visitKey);
  }
  return sets;
}

function pendingVisitKey(entry: OutboxEntry, payload: Record<string, unknown> | null): string | undefined {
  if (entry.entityType === 'invoice') {
    const customer = textField(payload, 'customerId');
    const date = textField(payload, 'businessDate');
    if (customer === undefined || date === undefined) return undefined;
    return `${textField(payload, 'driverId') ?? entry.actorUserId ?? ''}_${customer}_${date}`;
  }
  if (entry.entityType === 'visit') {
    const customer = entry.customerId || textField(payload, 'customerId');
    const date = textField(payload, 'dateStr');
    if (!customer || date === undefined) return undefined;
    return `${textField(payload, 'driverId') ?? entry.actorUserId ?? ''}_${customer}_${date}`;
  }
  return undefined;
}

/** The server's company with the fields that unsent local changes still own. */
export function overlayPendingCompanyFields(
  server: Company,
  local: Company | undefined,
  pending: PendingSets,
): Company {
  if (!local) return server;
  const result = { ...server };
  if (pending.kinds.has('company_exchange_rate')) result.activeExchangeRate = local.activeExchangeRate;
  if (pending.kinds.has('company_header')) {
    result.name = local.name;
    result.phone = local.phone;
    result.address = local.address;
    setOptional(result, 'logoUrl', local.logoUrl);
    setOptional(result, 'invoiceFooterNote', local.invoiceFooterNote);
  }
  if (pending.treasury) {
    result.sypTreasury = local.sypTreasury;
    result.usdTreasuryCents = local.usdTreasuryCents;
  }
  return result;
}

function setOptional<K extends 'logoUrl' | 'invoiceFooterNote'>(company: Company, key: K, value: Company[K]) {
  if (value === undefined) delete company[key];
  else company[key] = value;
}

// Dependency hold-back: once an entry stays behind, later entries that refer to what it creates
// or changes stay behind too, so the server never sees a reference before its target.
import type { OutboxEntry } from '../store';
import { invoiceProductIds, listField, textField, type Payload } from './payloadFields';

export interface HeldBack {
  customers: Set<string>;
  newCustomers: Set<string>;
  groups: Set<string>;
  products: Set<string>;
  shopRequests: Set<string>;
  settlements: Set<string>;
}

export function emptyHeldBack(): HeldBack {
  return {
    customers: new Set(),
    newCustomers: new Set(),
    groups: new Set(),
    products: new Set(),
    shopRequests: new Set(),
    settlements: new Set(),
  };
}

/** The customer an entry concerns, if any. */
export function entryCustomer(entry: OutboxEntry, payload: Payload | null): string | undefined {
  if (entry.entityType === 'update_customer_gps') return undefined;
  if (entry.customerId) return entry.customerId;
  if (entry.entityType === 'customer') return entry.entityId || undefined;
  if (entry.entityType === 'review_shop_request') {
    return textField(payload, 'approvedCustomerId', 'approved_customer_id');
  }
  return textField(payload, 'customerId', 'customer_id');
}

export function holdBack(
  held: HeldBack,
  entry: OutboxEntry,
  payload: Payload | null,
  customer: string | undefined,
): void {
  if (customer !== undefined) held.customers.add(customer);
  switch (entry.entityType) {
    case 'customer':
      held.customers.add(entry.entityId);
      held.newCustomers.add(entry.entityId);
      break;
    case 'review_shop_request': {
      const approved = textField(payload, 'approvedCustomerId', 'approved_customer_id');
      if (approved !== undefined) {
        held.customers.add(approved);
        held.newCustomers.add(approved);
      }
      break;
    }
    case 'product_group':
      held.groups.add(entry.entityId);
      break;
    case 'product':
      held.products.add(entry.entityId);
      break;
    case 'shop_request':
      held.shopRequests.add(entry.entityId);
      break;
    case 'submit_settlement':
    case 'settlement':
      held.settlements.add(entry.entityId);
      break;
  }
}

export function dependsOnHeldBack(
  held: HeldBack,
  entry: OutboxEntry,
  payload: Payload | null,
  customer: string | undefined,
): boolean {
  if (customer !== undefined && held.customers.has(customer)) return true;
  switch (entry.entityType) {
    case 'update_customer_gps':
      return held.newCustomers.has(entry.entityId);
    case 'product': {
      const group = textField(payload, 'groupId', 'group_id');
      return group !== undefined && held.groups.has(group);
    }
    case 'adjust_product_stock':
      return held.products.has(entry.entityId);
    case 'invoice':
      return invoiceProductIds(payload).some((id) => held.products.has(id));
    case 'review_shop_request':
      return held.shopRequests.has(entry.entityId);
    case 'approve_settlement':
    case 'dispute_settlement':
      return held.settlements.has(entry.entityId);
    case 'weekly_route_day':
      return listField(payload, 'stops').some((stop) => {
        const id = textField(stop, 'customerId', 'customer_id');
        return id !== undefined && held.customers.has(id);
      });
    default:
      return false;
  }
}

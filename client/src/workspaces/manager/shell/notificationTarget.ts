// Where pressing a notification leads: the record it is about when that record can be shown,
// else the list that will show it once it arrives.
import type { AppNotification } from '../../../core/store';
import type { NavOptions, NavTarget } from './navigation';

const INVOICE_KINDS = new Set(['new_invoice', 'price_override', 'invoice_voided', 'invoice_amended']);

export interface NotificationTarget {
  target: NavTarget;
  options?: NavOptions;
}

export function notificationTarget(
  notification: AppNotification,
  invoiceInStore: (id: string) => boolean,
): NotificationTarget | null {
  const { kind, entityType, entityId = '' } = notification;
  if (entityType === 'customer' && entityId !== '') {
    return { target: 'customers', options: { inspectCustomerId: entityId } };
  }
  if (kind === 'shop_request' || entityType === 'shop_request') {
    return { target: 'planning', options: entityId === '' ? {} : { inspectRequestId: entityId } };
  }
  if (INVOICE_KINDS.has(kind) || entityType === 'invoice') {
    if (entityId !== '' && invoiceInStore(entityId)) {
      return { target: 'invoices', options: { inspectInvoiceId: entityId, invoiceQuickFilter: 'all' } };
    }
    const filter = kind === 'price_override' ? 'override' : kind === 'invoice_voided' ? 'voided' : 'all';
    return { target: 'invoices', options: { invoiceQuickFilter: filter } };
  }
  if (kind === 'settlement_pending' || entityType === 'settlement') return { target: 'accounting' };
  return null;
}

/** The bell's count: "9+" above nine. */
export function unreadBadge(count: number): string {
  return count > 9 ? '9+' : String(count);
}

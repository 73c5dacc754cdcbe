import type { Customer, ShopRequest } from '../records';
import { isWeekdayKey } from '../../rules/weekdays';
import {
  asRow,
  currency,
  flag,
  int,
  intNonNegativeOpt,
  lat,
  lng,
  nowIso,
  oneOf,
  optional,
  text,
  textOpt,
} from '../readRules';

const REQUEST_STATUSES = ['pending', 'approved', 'rejected'] as const;

export function customerFromRow(input: unknown): Customer {
  const row = asRow(input);
  return {
    id: text(row.id),
    companyId: text(row.company_id),
    name: text(row.name),
    ...optional('ownerName', textOpt(row.owner_name)),
    area: text(row.area),
    phone: text(row.phone),
    currency: currency(row.currency),
    balanceMinor: int(row.balance_minor),
    ...optional('creditLimitMinor', intNonNegativeOpt(row.credit_limit_minor)),
    lat: lat(row.lat),
    lng: lng(row.lng),
    assignedDriverId: text(row.assigned_driver_id),
    visitDays: Array.isArray(row.visit_days) ? row.visit_days.filter(isWeekdayKey) : [],
    sortOrder: int(row.sort_order),
    ...optional('lastVisitAt', textOpt(row.last_visit_at)),
    ...optional('notes', textOpt(row.notes)),
    isActive: flag(row.is_active, true),
    ...optional('updatedAt', textOpt(row.updated_at)),
  };
}

export function shopRequestFromRow(input: unknown): ShopRequest {
  const row = asRow(input);
  return {
    id: text(row.id),
    companyId: text(row.company_id),
    requestedByDriver: text(row.requested_by_driver),
    driverName: text(row.driver_name),
    name: text(row.name),
    area: text(row.area),
    phone: text(row.phone),
    ...optional('ownerName', textOpt(row.owner_name)),
    currency: currency(row.currency),
    lat: lat(row.lat),
    lng: lng(row.lng),
    ...optional('note', textOpt(row.note)),
    status: oneOf(REQUEST_STATUSES, row.status, 'pending'),
    ...optional('approvedCustomerId', textOpt(row.approved_customer_id)),
    createdAt: text(row.created_at, nowIso()),
    ...optional('updatedAt', textOpt(row.updated_at)),
    syncState: 'synced',
  };
}

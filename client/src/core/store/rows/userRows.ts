import type { User, UserRole } from '../records';
import {
  asRow,
  firstPresent,
  flag,
  latOpt,
  lngOpt,
  num,
  oneOf,
  optional,
  text,
  textOpt,
  textOrNull,
} from '../readRules';

const ROLES: readonly UserRole[] = ['driver', 'manager', 'sub_admin', 'super_admin'];

function maxOverridePercent(value: unknown): number | null {
  const n = num(value, Number.NaN);
  return Number.isFinite(n) && n >= 0 ? n : null;
}

/** `permissions` comes only from an administrator's sign-in answer. */
export function userFromRow(input: unknown, permissions?: Record<string, unknown>): User {
  const row = asRow(input);
  return {
    id: text(row.id),
    companyId: textOrNull(row.company_id),
    role: oneOf(ROLES, row.role, 'driver'),
    fullName: text(row.full_name),
    username: text(row.username),
    ...optional('phone', textOpt(row.phone)),
    ...optional('vehicleName', textOpt(firstPresent(row, 'vehicle_name', 'vehicle_label'))),
    isActive: flag(row.is_active, true),
    canOverridePrice: flag(row.can_override_price, false),
    maxOverridePercent: maxOverridePercent(row.max_override_percent),
    canAddCustomers: flag(row.can_add_customers, true),
    canUpdateShopGps: flag(row.can_update_shop_gps, true),
    canCollectDebtOnly: flag(row.can_collect_debt_only, false),
    ...optional('subAdminPermissions', permissions),
    ...optional('lastSeenAt', textOpt(row.last_seen_at)),
    ...optional('lastGpsAt', textOpt(row.last_gps_at)),
    ...optional('lastLat', latOpt(row.last_lat)),
    ...optional('lastLng', lngOpt(row.last_lng)),
    isOnline: flag(row.is_online, false),
    offlineSince: textOrNull(row.offline_since),
    ...optional('updatedAt', textOpt(row.updated_at)),
  };
}

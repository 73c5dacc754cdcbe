import type { Company, CompanyStats } from '../records';
import {
  asRow,
  currency,
  firstPresent,
  flag,
  int,
  nowIso,
  num,
  optional,
  rate,
  text,
  textOpt,
  type Row,
} from '../readRules';

function count(value: unknown): number {
  return Math.max(0, Math.round(num(value, 0))) + 0;
}

function countOpt(row: Row, ...columns: string[]): number | undefined {
  const value = firstPresent(row, ...columns);
  return value === undefined ? undefined : count(value);
}

function statsFromColumn(value: unknown): CompanyStats | undefined {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return undefined;
  const stats = asRow(value);
  return {
    drivers: count(stats.drivers),
    activeDrivers: count(firstPresent(stats, 'active_drivers', 'activeDrivers')),
    managers: count(stats.managers),
    ...optional('onlineDrivers', countOpt(stats, 'online_drivers', 'onlineDrivers')),
    ...optional('invoicesCount', countOpt(stats, 'invoices_count', 'invoicesCount')),
    ...optional('productsCount', countOpt(stats, 'products_count', 'productsCount')),
  };
}

function healthScore(value: unknown): number | undefined {
  if (value === null || value === undefined) return undefined;
  const n = num(value, Number.NaN);
  return Number.isFinite(n) ? Math.min(100, Math.max(0, Math.round(n))) + 0 : undefined;
}

export function companyFromRow(input: unknown): Company {
  const row = asRow(input);
  return {
    id: text(row.id),
    name: text(row.name),
    code: text(row.code),
    managerName: text(row.manager_name),
    phone: text(row.phone),
    address: text(row.address),
    ...optional('logoUrl', textOpt(row.logo_url)),
    ...optional('invoiceFooterNote', textOpt(row.invoice_footer_note)),
    defaultCurrency: currency(row.default_currency),
    activeExchangeRate: rate(row.active_exchange_rate),
    createdAt: text(row.created_at, nowIso()),
    ...optional('updatedAt', textOpt(row.updated_at)),
    allowManagerCreateDrivers: flag(row.allow_manager_create_drivers, true),
    sypTreasury: int(row.syp_treasury),
    usdTreasuryCents: int(row.usd_treasury_cents),
    ...optional('healthScore', healthScore(row.health_score)),
    ...optional('lastActivityAt', textOpt(row.last_activity_at)),
    ...optional('stats', statsFromColumn(row.stats)),
  };
}

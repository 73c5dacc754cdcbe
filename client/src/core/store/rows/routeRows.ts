import type { RoutePlanStop, RouteVisit } from '../records';
import {
  asRow,
  firstPresent,
  int,
  intNonNegative,
  latOpt,
  lngOpt,
  nowIso,
  optional,
  text,
  textOpt,
} from '../readRules';

export function routePlanStopFromRow(input: unknown): RoutePlanStop {
  const row = asRow(input);
  return {
    id: text(row.id),
    companyId: text(row.company_id),
    driverId: text(row.driver_id),
    customerId: text(row.customer_id),
    weekday: Math.min(6, Math.max(0, int(row.weekday))),
    position: intNonNegative(row.position),
    updatedAt: text(row.updated_at, nowIso()),
  };
}

export function routeVisitFromRow(input: unknown): RouteVisit {
  const row = asRow(input);
  const dateStr = text(firstPresent(row, 'date_str', 'visit_date'));
  return {
    id: text(row.id),
    companyId: text(row.company_id),
    driverId: text(row.driver_id),
    customerId: text(row.customer_id),
    dateStr,
    visitDate: dateStr,
    outcome: text(row.outcome, 'pending'),
    ...optional('invoiceId', textOpt(row.invoice_id)),
    ...optional('note', textOpt(row.note)),
    ...optional('completedAt', textOpt(row.completed_at)),
    ...optional('lat', latOpt(row.lat)),
    ...optional('lng', lngOpt(row.lng)),
    ...optional('updatedAt', textOpt(row.updated_at)),
  };
}

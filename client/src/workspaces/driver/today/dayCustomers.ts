// The customers a driver visits on a weekday: the weekly plan's stops in their order, else the
// customers whose visit days include that day. (The day's route with visits and the map replaces
// this plain list.)
import type { Customer, RoutePlanStop } from '../../../core/store';
import { weekdayKey } from '../../../core/store';

export function dayCustomers(
  customers: readonly Customer[],
  stops: readonly RoutePlanStop[],
  driverId: string,
  weekday: number,
): Customer[] {
  const active = customers.filter((customer) => customer.isActive);
  const planned = stops
    .filter((stop) => stop.driverId === driverId && stop.weekday === weekday)
    .sort((a, b) => a.position - b.position);
  if (planned.length > 0) {
    const byId = new Map(active.map((customer) => [customer.id, customer]));
    return planned.flatMap((stop) => {
      const customer = byId.get(stop.customerId);
      return customer ? [customer] : [];
    });
  }
  const key = weekdayKey(weekday);
  return active
    .filter((customer) => customer.assignedDriverId === driverId && customer.visitDays.includes(key))
    .sort((a, b) => a.sortOrder - b.sortOrder || a.name.localeCompare(b.name, 'ar'));
}

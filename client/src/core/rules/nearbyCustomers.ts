// Distance questions about shops: the nearest one, a nearest-first visiting order, and the shops
// around a point (arrival detection, duplicate warnings).
import { distanceKm, etaMinutes, isValidCoordinate, type LatLng } from './coordinates';

export interface PositionedCustomer {
  id: string;
  lat: number;
  lng: number;
  isActive?: boolean;
}

export const DEFAULT_RADIUS_M = 50;

const hasPosition = (customer: PositionedCustomer) => isValidCoordinate(customer.lat, customer.lng);

export function nearestCustomer<T extends PositionedCustomer>(
  customers: readonly T[],
  point: LatLng,
): { customer: T; distanceKm: number; etaMinutes: number } | null {
  if (!isValidCoordinate(point.lat, point.lng)) return null;
  let best: { customer: T; distanceKm: number } | null = null;
  for (const customer of customers) {
    if (!hasPosition(customer)) continue;
    const km = distanceKm(point, customer);
    if (best === null || km < best.distanceKm) best = { customer, distanceKm: km };
  }
  return best && { ...best, etaMinutes: etaMinutes(best.distanceKm) };
}

/** Ids from the start, each next stop the nearest remaining one; shops without a position last. */
export function orderByNearestNeighbour(customers: readonly PositionedCustomer[], startId: string): string[] {
  const start = customers.find((customer) => customer.id === startId);
  if (!start) return customers.map((customer) => customer.id);
  const others = customers.filter((customer) => customer !== start);
  const remaining = others.filter(hasPosition);
  const unplaced = others.filter((customer) => !hasPosition(customer)).map((customer) => customer.id);
  if (!hasPosition(start)) return [start.id, ...remaining.map((customer) => customer.id), ...unplaced];

  const order = [start.id];
  let current: LatLng = start;
  while (remaining.length > 0) {
    let nearestIndex = 0;
    let nearestKm = Number.POSITIVE_INFINITY;
    remaining.forEach((customer, index) => {
      const km = distanceKm(current, customer);
      if (km < nearestKm) {
        nearestKm = km;
        nearestIndex = index;
      }
    });
    const [next] = remaining.splice(nearestIndex, 1);
    if (!next) break;
    order.push(next.id);
    current = next;
  }
  return [...order, ...unplaced];
}

export function customersWithinRadius<T extends PositionedCustomer>(
  lat: number,
  lng: number,
  customers: ReadonlyArray<T | null | undefined>,
  excludedId?: string | null,
  radiusM: number = DEFAULT_RADIUS_M,
): Array<T & { distanceM: number }> {
  if (!isValidCoordinate(lat, lng) || !Number.isFinite(radiusM) || radiusM <= 0) return [];
  const found: Array<T & { distanceM: number }> = [];
  for (const customer of customers) {
    if (!customer || customer.isActive === false || customer.id === excludedId || !hasPosition(customer)) {
      continue;
    }
    const distanceM = Math.round(distanceKm({ lat, lng }, customer) * 1000);
    if (distanceM <= radiusM) found.push({ ...customer, distanceM });
  }
  return found.sort((a, b) => a.distanceM - b.distanceM);
}

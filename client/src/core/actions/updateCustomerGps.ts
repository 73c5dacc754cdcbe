// Moving a shop's pin. The answer carries what was there before, so the move can be undone.
import { NO_SESSION, type WriteContext } from './writeContext';
import { enqueueOutbox } from '../sync/enqueueOutbox';
import { mayRelocateShops, RELOCATE_NOT_ALLOWED } from '../rules/permissions';

export interface GpsInput {
  customerId: string;
  lat: number;
  lng: number;
  area?: string;
}

export interface GpsUpdate {
  customerName: string;
  /** The earlier position and area; null when the shop had none (or was not stored here). */
  previous: { lat: number; lng: number; area: string } | null;
}

const inRange = (value: number, limit: number) => Number.isFinite(value) && Math.abs(value) <= limit;

export const INVALID_COORDINATES = 'INVALID_COORDINATES';

/** Refused without a user or company, and for a coordinate that is not finite or out of range. */
export async function updateCustomerGps(context: WriteContext, input: GpsInput): Promise<GpsUpdate> {
  const { db, user, company } = context;
  if (!user || !company) throw new Error(NO_SESSION);
  if (!inRange(input.lat, 90) || !inRange(input.lng, 180)) throw new Error(INVALID_COORDINATES);
  if (!mayRelocateShops(user)) throw new Error(RELOCATE_NOT_ALLOWED);
  const updatedAt = new Date(context.now()).toISOString();

  return db.transaction('rw', [db.customers, db.outbox], async () => {
    const customer = await db.customers.get(input.customerId);
    const oldLat = customer?.lat ?? 0;
    const oldLng = customer?.lng ?? 0;
    const oldArea = customer?.area ?? '';
    const area = input.area?.trim() || oldArea;
    await db.customers.update(input.customerId, {
      lat: input.lat,
      lng: input.lng,
      ...(area === '' ? {} : { area }),
      updatedAt,
    });
    await enqueueOutbox(
      db,
      {
        companyId: company.id,
        actorUserId: user.id,
        entityType: 'update_customer_gps',
        entityId: input.customerId,
        customerId: input.customerId,
        payload: { lat: input.lat, lng: input.lng, ...(area === '' ? {} : { area }) },
      },
      context.now,
    );
    const hadPosition = customer !== undefined && !(oldLat === 0 && oldLng === 0);
    return {
      customerName: customer?.name || 'المحل',
      previous: hadPosition ? { lat: oldLat, lng: oldLng, area: oldArea } : null,
    };
  });
}

export function gpsUpdatedText(name: string): string {
  return `تم تحديث موقع «${name}» على الخريطة`;
}

export const GPS_UNDO_LABEL = 'تراجع';
export const GPS_RESTORED_TEXT = 'تمت استعادة الموقع السابق للمحل';

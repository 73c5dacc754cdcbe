// A driver's proposal of a new shop, waiting for the manager's approval.
import { newId, type Currency, type ShopRequest } from '../store';
import { NO_SESSION, type WriteContext } from './writeContext';
import { enqueueOutbox } from '../sync/enqueueOutbox';
import { ADD_SHOP_NOT_ALLOWED, mayAddShops } from '../rules/permissions';

export interface ShopRequestInput {
  name: string;
  ownerName: string;
  area: string;
  phone: string;
  currency: Currency;
  lat: number;
  lng: number;
  note: string;
}

/** A coordinate as stored: 0 for anything that is not a finite number. */
export const finiteOrZero = (value: number) => (Number.isFinite(value) ? value : 0);

export async function submitShopRequest(
  context: WriteContext,
  input: ShopRequestInput,
): Promise<ShopRequest> {
  const { db, user, company } = context;
  if (!user || !company) throw new Error(NO_SESSION);
  if (!mayAddShops(user)) throw new Error(ADD_SHOP_NOT_ALLOWED);
  const ownerName = input.ownerName.trim();
  const note = input.note.trim();
  const request: ShopRequest = {
    id: newId(),
    companyId: company.id,
    requestedByDriver: user.id,
    driverName: user.fullName,
    name: input.name.trim(),
    ...(ownerName === '' ? {} : { ownerName }),
    area: input.area.trim(),
    phone: input.phone.trim(),
    currency: input.currency,
    lat: finiteOrZero(input.lat),
    lng: finiteOrZero(input.lng),
    ...(note === '' ? {} : { note }),
    status: 'pending',
    createdAt: new Date(context.now()).toISOString(),
    syncState: context.isOnline ? 'syncing' : 'offline_saved',
  };
  await db.transaction('rw', [db.shopRequests, db.outbox], async () => {
    await db.shopRequests.add(request);
    await enqueueOutbox(
      db,
      {
        companyId: company.id,
        actorUserId: user.id,
        entityType: 'shop_request',
        entityId: request.id,
        payload: request,
      },
      context.now,
    );
  });
  return request;
}

export function shopRequestSentText(name: string): string {
  return `تم إرسال طلب إضافة «${name}» لموافقة المدير`;
}

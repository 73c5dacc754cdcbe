// Cash a driver collects against a customer's debt: the voucher, the lower balance and the
// outbox entry in one transaction.
import { businessDateOf, newId, type Voucher } from '../store';
import { INVALID_AMOUNT, NO_SESSION, type WriteContext } from './writeContext';
import { enqueueOutbox } from '../sync/enqueueOutbox';
import { COLLECTION_NOT_ALLOWED, mayCollect } from '../rules/permissions';

export const CUSTOMER_NOT_FOUND = 'CUSTOMER_NOT_FOUND';

export interface VoucherInput {
  customerId: string;
  amountMinor: number;
  notes?: string;
}

/** A short reference read off the time-ordered id; not unique, never a key. */
export function voucherNumberOf(id: string): string {
  return `RV-${id.slice(0, 6).toUpperCase()}`;
}

export async function recordDriverPaymentVoucher(
  context: WriteContext,
  input: VoucherInput,
): Promise<Voucher> {
  const { db, user, company } = context;
  if (!user || !company) throw new Error(NO_SESSION);
  if (!mayCollect(user)) throw new Error(COLLECTION_NOT_ALLOWED);
  const amountMinor = Number.isFinite(input.amountMinor) ? Math.round(input.amountMinor) : 0;
  if (amountMinor <= 0) throw new Error(INVALID_AMOUNT);
  const id = newId();
  const createdAt = new Date(context.now()).toISOString();
  const notes = input.notes?.trim() ?? '';

  return db.transaction('rw', [db.vouchers, db.customers, db.outbox], async () => {
    const customer = await db.customers.get(input.customerId);
    if (!customer) throw new Error(CUSTOMER_NOT_FOUND);
    const voucher: Voucher = {
      id,
      voucherNumber: voucherNumberOf(id),
      businessDate: businessDateOf(createdAt),
      companyId: company.id,
      customerId: customer.id,
      customerName: customer.name,
      collectedByUserId: user.id,
      collectedByName: user.fullName,
      source: 'driver',
      currency: customer.currency,
      amountMinor,
      exchangeRateAtCollection: company.activeExchangeRate,
      status: 'posted',
      ...(notes === '' ? {} : { notes }),
      createdAt,
      syncState: context.isOnline ? 'syncing' : 'offline_saved',
    };
    await db.vouchers.add(voucher);
    await db.customers.update(customer.id, {
      balanceMinor: customer.balanceMinor - amountMinor,
      lastVisitAt: createdAt,
    });
    await enqueueOutbox(
      db,
      {
        companyId: company.id,
        actorUserId: user.id,
        entityType: 'driver_voucher',
        entityId: id,
        customerId: customer.id,
        payload: voucher,
      },
      context.now,
    );
    return voucher;
  });
}

export function voucherSavedText(customerName: string): string {
  return `تم تسجيل سند قبض من «${customerName}» وإضافته لصندوقك`;
}

// A customer added on the spot, active at once, assigned to the driver who added it.
import { newId, type Currency, type Customer, type WeekdayKey } from '../store';
import { NO_SESSION, type WriteContext } from './writeContext';
import { enqueueOutbox } from '../sync/enqueueOutbox';
import { ADD_SHOP_NOT_ALLOWED, mayAddShops } from '../rules/permissions';
import { finiteOrZero } from './submitShopRequest';

export interface QuickCustomerInput {
  name: string;
  ownerName: string;
  area: string;
  phone: string;
  currency: Currency;
  lat: number;
  lng: number;
  assignedDriverId?: string;
  visitDays?: WeekdayKey[];
}

export async function createQuickCustomer(
  context: WriteContext,
  input: QuickCustomerInput,
): Promise<Customer> {
  const { db, user, company } = context;
  if (!user || !company) throw new Error(NO_SESSION);
  if (!mayAddShops(user)) throw new Error(ADD_SHOP_NOT_ALLOWED);
  const ownerName = input.ownerName.trim();
  const customer: Customer = {
    id: newId(),
    companyId: company.id,
    name: input.name.trim(),
    ...(ownerName === '' ? {} : { ownerName }),
    area: input.area.trim(),
    phone: input.phone.trim(),
    currency: input.currency,
    balanceMinor: 0,
    lat: finiteOrZero(input.lat),
    lng: finiteOrZero(input.lng),
    assignedDriverId: input.assignedDriverId ?? (user.role === 'driver' ? user.id : ''),
    visitDays: input.visitDays ?? [],
    sortOrder: 99,
    isActive: true,
    updatedAt: new Date(context.now()).toISOString(),
  };
  await db.transaction('rw', [db.customers, db.outbox], async () => {
    await db.customers.add(customer);
    await enqueueOutbox(
      db,
      {
        companyId: company.id,
        actorUserId: user.id,
        entityType: 'customer',
        entityId: customer.id,
        customerId: customer.id,
        payload: customer,
      },
      context.now,
    );
  });
  return customer;
}

export function customerAddedText(name: string): string {
  return `تمت إضافة «${name}» بنجاح`;
}

// What the signed-in user may do with customers: managers always; a driver as the manager set.
import type { User } from '../store';

export const COLLECTION_NOT_ALLOWED = 'COLLECTION_NOT_ALLOWED';
export const ADD_SHOP_NOT_ALLOWED = 'ADD_SHOP_NOT_ALLOWED';
export const RELOCATE_NOT_ALLOWED = 'RELOCATE_NOT_ALLOWED';

const isDriver = (user: User) => user.role === 'driver';

export function mayCollect(user: User | null): boolean {
  return user !== null && (!isDriver(user) || user.canCollectDebtOnly);
}

export function mayAddShops(user: User | null): boolean {
  return user !== null && (!isDriver(user) || user.canAddCustomers);
}

export function mayRelocateShops(user: User | null): boolean {
  return user !== null && (!isDriver(user) || user.canUpdateShopGps);
}

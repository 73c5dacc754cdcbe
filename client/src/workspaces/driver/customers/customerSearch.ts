// Which shops the search box keeps: active ones of the company whose name, area or phone match.
import type { Customer, ShopRequest } from '../../../core/store';
import { queryMatcher } from '../../../map/search';

export const PENDING_REQUESTS_SHOWN = 4;

export function searchCustomers(customers: Customer[], companyId: string, query: string): Customer[] {
  const matches = queryMatcher(query);
  return customers.filter(
    (customer) =>
      customer.companyId === companyId &&
      customer.isActive &&
      [customer.name, customer.area, customer.phone].some(matches),
  );
}

/** The user's own requests still waiting for the manager, newest first. */
export function pendingRequestsOf(requests: ShopRequest[], userId: string): ShopRequest[] {
  return requests
    .filter((request) => request.requestedByDriver === userId && request.status === 'pending')
    .sort((a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0));
}

// Shops, their documents and the driver's requests for new ones.
import type { ZelvoraDatabase } from '../database';
import type { Customer, Invoice, RoutePlanStop, ShopRequest, Voucher } from '../records';

export function companyCustomers(db: ZelvoraDatabase, companyId: string): Promise<Customer[]> {
  return db.customers.where('companyId').equals(companyId).toArray();
}

export function customerInvoices(db: ZelvoraDatabase, customerId: string): Promise<Invoice[]> {
  return db.invoices.where('customerId').equals(customerId).toArray();
}

export interface CustomerDocuments {
  invoices: Invoice[];
  vouchers: Voucher[];
}

export async function customerDocuments(db: ZelvoraDatabase, customerId: string): Promise<CustomerDocuments> {
  const [invoices, vouchers] = await Promise.all([
    customerInvoices(db, customerId),
    db.vouchers.where('customerId').equals(customerId).toArray(),
  ]);
  return { invoices, vouchers };
}

export function driverShopRequests(db: ZelvoraDatabase, driverId: string): Promise<ShopRequest[]> {
  return db.shopRequests.where('requestedByDriver').equals(driverId).toArray();
}

export function companyRoutePlanStops(db: ZelvoraDatabase, companyId: string): Promise<RoutePlanStop[]> {
  return db.routePlanStops.where('companyId').equals(companyId).toArray();
}

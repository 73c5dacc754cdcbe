// Single records by their id; an empty id reads nothing.
import type { ZelvoraDatabase } from '../database';
import type { Company, Customer, Invoice, User } from '../records';

const byId =
  <T>(table: (db: ZelvoraDatabase) => { get: (id: string) => Promise<T | undefined> }) =>
  async (db: ZelvoraDatabase, id: string): Promise<T | null> =>
    id === '' ? null : ((await table(db).get(id)) ?? null);

export const userById = byId<User>((db) => db.users);
export const companyById = byId<Company>((db) => db.companies);
export const customerById = byId<Customer>((db) => db.customers);
export const invoiceById = byId<Invoice>((db) => db.invoices);

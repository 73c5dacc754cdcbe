// The company's one exchange rate. Invoices already made keep the rate they were sold at; the
// outbox keeps a rate entry ahead of every sale made after it.
import type { Company } from '../store';
import { enqueueOutbox } from '../sync/enqueueOutbox';
import { catalogueWriter } from './catalogueRules';
import type { WriteContext } from './writeContext';

export const RATE_NOTE = 'تحديث سعر الصرف من لوحة المدير';
export const MIN_EXCHANGE_RATE = 100;
export const MAX_EXCHANGE_RATE = 10_000_000;
/** A rate outside the accepted range. */
export const INVALID_RATE = 'INVALID_RATE';

export async function updateCompanyExchangeRate(
  context: WriteContext,
  input: { rate: number },
): Promise<Company> {
  const { user, company } = catalogueWriter(context);
  const rate = Number.isFinite(input.rate) ? Math.round(input.rate) : Number.NaN;
  // The dialog checks the range too; the action never stores a rate the server would refuse.
  if (!(rate >= MIN_EXCHANGE_RATE && rate <= MAX_EXCHANGE_RATE)) throw new Error(INVALID_RATE);
  const { db } = context;
  return db.transaction('rw', [db.companies, db.outbox], async () => {
    const stored = (await db.companies.get(company.id)) ?? company;
    const updated: Company = {
      ...stored,
      activeExchangeRate: rate,
      updatedAt: new Date(context.now()).toISOString(),
    };
    await db.companies.put(updated);
    await enqueueOutbox(
      db,
      {
        companyId: company.id,
        actorUserId: user.id,
        entityType: 'company_exchange_rate',
        entityId: company.id,
        payload: { activeExchangeRate: rate, note: RATE_NOTE },
      },
      context.now,
    );
    return updated;
  });
}

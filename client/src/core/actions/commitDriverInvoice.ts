// Storing a driver's invoice: number, totals, balance, stock, damaged returns, the day's visit,
// the outbox entry and the draft's removal, all in one transaction. An invoice beyond the limits
// of one invoice (limits.ts) is refused with its code before anything is written.
import {
  businessDateOf,
  newId,
  type DamagedItem,
  type Invoice,
  type InvoiceLine,
  type InvoiceReturn,
  type RouteVisit,
} from '../store';
import { NO_SESSION, type WriteContext } from './writeContext';
import { enqueueOutbox } from '../sync/enqueueOutbox';
import { invoiceCode, invoiceCounterKey, posDraftId, takeInvoiceNumber } from '../rules/invoice/numbering';
import { applyStockDelta, invoiceStockDeltas, lineStockAmount } from '../rules/invoice/stock';
import { invoiceLimitRefusal } from '../rules/invoice/limits';
import { computeInvoiceTotals } from '../rules/invoice/totals';

export const CUSTOMER_NOT_FOUND = 'CUSTOMER_NOT_FOUND';
export const INVOICE_COMMIT_FAILED = 'INVOICE_COMMIT_FAILED';

export interface InvoiceDraftInput {
  customerId: string;
  lines: InvoiceLine[];
  returns: InvoiceReturn[];
  paidMinor: number;
  notes?: string;
}

export function visitIdOf(driverId: string, businessDate: string, customerId: string): string {
  return `vis_${driverId}_${businessDate}_${customerId}`;
}

const paidOf = (value: number) => (Number.isFinite(value) ? Math.max(0, Math.round(value)) : 0);

export async function commitDriverInvoice(context: WriteContext, input: InvoiceDraftInput): Promise<Invoice> {
  const { db, user, company } = context;
  if (!user || !company) throw new Error(NO_SESSION);
  // The server would refuse it for good: such an invoice is never stored, so it never sits unsent.
  const refusal = invoiceLimitRefusal(input.lines, input.returns);
  if (refusal !== null) throw new Error(refusal);
  const id = newId();
  const createdAt = new Date(context.now()).toISOString();
  const businessDate = businessDateOf(createdAt);

  const stored = await db.transaction(
    'rw',
    [
      db.invoices,
      db.customers,
      db.products,
      db.damagedQuarantine,
      db.routeVisits,
      db.meta,
      db.outbox,
      db.posDrafts,
    ],
    async () => {
      const customer = await db.customers.get(input.customerId);
      if (!customer) throw new Error(CUSTOMER_NOT_FOUND);
      const counterKey = invoiceCounterKey(company.id);
      const { invoiceNumber, nextCounter } = takeInvoiceNumber((await db.meta.get(counterKey))?.value);
      await db.meta.put({ key: counterKey, value: String(nextCounter) });

      const paidMinor = paidOf(input.paidMinor);
      const totals = computeInvoiceTotals({
        currency: customer.currency,
        exchangeRateAtSale: company.activeExchangeRate,
        lines: input.lines,
        returns: input.returns,
        previousBalanceMinor: customer.balanceMinor,
        paidMinor,
      });
      const invoice: Invoice = {
        id,
        invoiceNumber,
        invoiceCode: invoiceCode(user.id, invoiceNumber),
        businessDate,
        companyId: company.id,
        driverId: user.id,
        driverName: user.fullName,
        customerId: customer.id,
        customerName: customer.name,
        customerArea: customer.area,
        currency: customer.currency,
        exchangeRateAtSale: company.activeExchangeRate,
        lines: input.lines,
        returns: input.returns,
        ...totals,
        previousBalanceMinor: customer.balanceMinor,
        paidMinor,
        status: 'posted',
        ...(input.notes === undefined ? {} : { notes: input.notes }),
        createdAt,
        syncState: context.isOnline ? 'syncing' : 'offline_saved',
      };
      await db.invoices.add(invoice);
      await db.posDrafts.delete(posDraftId(user.id, customer.id));
      await db.customers.update(customer.id, {
        balanceMinor: invoice.newBalanceDueMinor,
        lastVisitAt: createdAt,
      });

      for (const [productId, delta] of invoiceStockDeltas(input.lines, input.returns)) {
        const product = await db.products.get(productId);
        if (product) await db.products.update(productId, applyStockDelta(product, delta));
      }
      const damaged: DamagedItem[] = input.returns
        .filter((line) => line.condition === 'damaged')
        .map((line) => ({
          id: newId(),
          companyId: company.id,
          driverId: user.id,
          customerId: customer.id,
          productId: line.productId,
          invoiceId: id,
          basePieces: Number(lineStockAmount(line).amount) || 1,
          currency: customer.currency,
          valueMinor: line.lineTotalMinor,
          ...(line.reason === undefined ? {} : { reason: line.reason }),
          status: 'with_driver',
          syncState: invoice.syncState,
          createdAt,
        }));
      if (damaged.length > 0) await db.damagedQuarantine.bulkAdd(damaged);

      const visit: RouteVisit = {
        id: visitIdOf(user.id, businessDate, customer.id),
        companyId: company.id,
        driverId: user.id,
        customerId: customer.id,
        dateStr: businessDate,
        visitDate: businessDate,
        outcome: 'invoiced',
        invoiceId: id,
        completedAt: createdAt,
      };
      await db.routeVisits.put(visit);
      await enqueueOutbox(
        db,
        {
          companyId: company.id,
          actorUserId: user.id,
          entityType: 'invoice',
          entityId: id,
          customerId: customer.id,
          payload: invoice,
        },
        context.now,
      );
      return invoice;
    },
  );
  if (!stored) throw new Error(INVOICE_COMMIT_FAILED);
  return stored;
}

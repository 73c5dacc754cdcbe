// A shop's recent movements: its invoices and vouchers in one list, newest first, shown a page
// at a time.
import { parseBusinessTime, type Invoice, type Voucher } from '../../../core/store';

export type Movement = { kind: 'invoice'; invoice: Invoice } | { kind: 'voucher'; voucher: Voucher };

export const MOVEMENTS_PAGE = 40;

const recordOf = (movement: Movement) => (movement.kind === 'invoice' ? movement.invoice : movement.voucher);

function timeOf(movement: Movement): number {
  const ms = parseBusinessTime(recordOf(movement).createdAt);
  return Number.isFinite(ms) ? ms : 0;
}

export function mergeMovements(invoices: Invoice[], vouchers: Voucher[], companyId: string): Movement[] {
  const movements: Movement[] = [
    ...invoices
      .filter((invoice) => invoice.companyId === companyId)
      .map((invoice) => ({ kind: 'invoice' as const, invoice })),
    ...vouchers
      .filter((voucher) => voucher.companyId === companyId)
      .map((voucher) => ({ kind: 'voucher' as const, voucher })),
  ];
  return movements.sort((a, b) => {
    const byTime = timeOf(b) - timeOf(a);
    if (byTime !== 0) return byTime;
    const idA = recordOf(a).id;
    const idB = recordOf(b).id;
    return idA < idB ? 1 : idA > idB ? -1 : 0;
  });
}

/** The newest non-voided invoice and voucher, for the account statement. */
export function latestDocuments(movements: Movement[]): { lastInvoice?: Invoice; lastVoucher?: Voucher } {
  const invoice = movements.find(
    (movement) => movement.kind === 'invoice' && movement.invoice.status !== 'voided',
  );
  const voucher = movements.find(
    (movement) => movement.kind === 'voucher' && movement.voucher.status !== 'voided',
  );
  return {
    ...(invoice?.kind === 'invoice' ? { lastInvoice: invoice.invoice } : {}),
    ...(voucher?.kind === 'voucher' ? { lastVoucher: voucher.voucher } : {}),
  };
}

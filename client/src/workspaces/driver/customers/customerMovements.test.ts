import { describe, expect, it } from 'vitest';
import { collection, sale } from '../../../core/rules/testDocuments';
import { latestDocuments, mergeMovements } from './customerMovements';

const idsOf = (movements: ReturnType<typeof mergeMovements>) =>
  movements.map((movement) => (movement.kind === 'invoice' ? movement.invoice.id : movement.voucher.id));

describe('customer movements', () => {
  const invoices = [
    sale(100, { id: 'i-old', createdAt: '2025-03-01T08:00:00.000Z' }),
    sale(100, { id: 'i-new', createdAt: '2025-03-03T08:00:00.000Z', voided: true }),
    sale(100, { id: 'i-foreign', createdAt: '2025-03-04T08:00:00.000Z', companyId: 'co2' }),
  ];
  const vouchers = [
    collection(50, { id: 'v-a', createdAt: '2025-03-02T08:00:00.000Z' }),
    collection(50, { id: 'v-b', createdAt: '2025-03-02T08:00:00.000Z' }),
  ];

  it("merges the company's invoices and vouchers newest first, ties by the greater id", () => {
    expect(idsOf(mergeMovements(invoices, vouchers, 'co'))).toEqual(['i-new', 'v-b', 'v-a', 'i-old']);
  });

  it('picks the newest documents that are not voided for the statement', () => {
    const latest = latestDocuments(mergeMovements(invoices, vouchers, 'co'));
    expect(latest.lastInvoice?.id).toBe('i-old');
    expect(latest.lastVoucher?.id).toBe('v-b');
    expect(latestDocuments([])).toEqual({});
  });
});

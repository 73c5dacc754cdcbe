import { describe, expect, it } from 'vitest';
import type { Invoice } from '../../store/records';
import { toInvoiceView } from './invoiceView';
import { returnLine, saleLine } from './testLines';

function invoice(overrides: Partial<Invoice> = {}): Invoice {
  return {
    id: 'inv-1',
    invoiceNumber: 1001,
    companyId: 'c-1',
    driverId: 'd-1',
    customerId: 'cu-1',
    driverName: 'سامر',
    customerName: 'بقالية الأمل',
    customerArea: 'شهبا',
    currency: 'SYP',
    exchangeRateAtSale: 11500,
    lines: [],
    returns: [],
    grossSalesMinor: 0,
    returnsTotalMinor: 0,
    netTotalMinor: 0,
    previousBalanceMinor: 0,
    totalBalanceBeforePaymentMinor: 0,
    paidMinor: 0,
    newBalanceDueMinor: 0,
    equivalentSyp: 0,
    equivalentUsdCents: 0,
    hasPriceOverride: false,
    status: 'posted',
    createdAt: '2025-05-01T08:00:00.000Z',
    syncState: 'synced',
    ...overrides,
  };
}

describe('toInvoiceView', () => {
  it.each([
    ['an unsent invoice', { invoiceCode: 'D7F-1040', syncState: 'offline_saved' as const }, 'D7F-1040', true],
    ['one the server numbered again', { invoiceNumber: 1046, invoiceCode: 'D7F-1040' }, 'D7F-1040', false],
    ['one written before codes existed', { driverId: 'user-4a' }, 'D4A-1001', false],
  ])(
    'carries the stable code and whether the number is provisional for %s',
    (_name, change, code, provisional) => {
      const view = toInvoiceView(invoice(change));
      expect([view.invoiceCode, view.numberProvisional]).toEqual([code, provisional]);
    },
  );

  it('recomputes every line and total from the line fields', () => {
    const view = toInvoiceView(
      invoice({
        lines: [
          saleLine({ unit: 'carton', quantity: 2, soldUnitPriceMinor: 24000, lineTotalMinor: 1 }),
          saleLine({ unit: 'kg', quantity: 1, quantityMilli: 1234567, soldUnitPriceMinor: 1000 }),
          saleLine({ quantity: 3, soldUnitPriceMinor: 1000, isBonusFree: true, lineTotalMinor: 3000 }),
        ],
        returns: [returnLine({ quantity: 2, unitPriceMinor: 1000, lineTotalMinor: 0 })],
        grossSalesMinor: 1,
        netTotalMinor: 1,
        previousBalanceMinor: 5000,
        paidMinor: 10000,
      }),
    );
    expect(view.items).toEqual([
      {
        productName: 'شاي',
        unit: 'carton',
        unitLabel: 'كرتونة',
        quantity: 2,
        qtyDisplay: '2',
        unitPriceMinor: 24000,
        lineTotalMinor: 48000,
        isBonusFree: false,
      },
      {
        productName: 'شاي',
        unit: 'kg',
        unitLabel: 'كغ',
        quantity: 1,
        quantityMilli: 1234567,
        qtyDisplay: '1,234.567',
        unitPriceMinor: 1000,
        lineTotalMinor: 1234567,
        isBonusFree: false,
      },
      {
        productName: 'شاي',
        unit: 'piece',
        unitLabel: 'قطعة',
        quantity: 3,
        qtyDisplay: '3',
        unitPriceMinor: 0,
        lineTotalMinor: 0,
        isBonusFree: true,
      },
    ]);
    expect(view.returns).toEqual([
      {
        productName: 'شاي',
        unit: 'piece',
        unitLabel: 'قطعة',
        quantity: 2,
        qtyDisplay: '2',
        unitPriceMinor: 1000,
        lineTotalMinor: 2000,
      },
    ]);
    expect(view).toMatchObject({
      invoiceNumber: 1001,
      displayCode: '#1001',
      grossSalesMinor: 1282567,
      returnsTotalMinor: 2000,
      netTotalMinor: 1280567,
      previousBalanceMinor: 5000,
      totalBalanceMinor: 1285567,
      paidMinor: 10000,
      newBalanceDueMinor: 1275567,
    });
  });

  it('shows a kg weight with three decimals', () => {
    const view = toInvoiceView(
      invoice({ lines: [saleLine({ unit: 'kg', quantityMilli: 500, soldUnitPriceMinor: 7250 })] }),
    );
    expect(view.items[0]).toMatchObject({ qtyDisplay: '0.500', lineTotalMinor: 3625 });
  });

  it('keeps the stored net of a record without lines or returns', () => {
    const view = toInvoiceView(invoice({ netTotalMinor: 7500, previousBalanceMinor: 2500, paidMinor: 1000 }));
    expect(view).toMatchObject({
      grossSalesMinor: 0,
      returnsTotalMinor: 0,
      netTotalMinor: 7500,
      totalBalanceMinor: 10000,
      newBalanceDueMinor: 9000,
    });
  });

  it('reads any currency but "USD" as pounds', () => {
    expect(toInvoiceView(invoice({ currency: 'USD' })).currency).toBe('USD');
    expect(toInvoiceView(invoice({ currency: 'EUR' as Invoice['currency'] })).currency).toBe('SYP');
  });
});

// A stored invoice for the receipt tests: sales, a bonus line, a damaged return, a partial payment.
import type { Company, Invoice } from '../../core/store/records';
import { returnLine, saleLine } from '../../core/rules/invoice/testLines';

export function receiptInvoice(overrides: Partial<Invoice> = {}): Invoice {
  return {
    id: 'inv-1',
    invoiceNumber: 1001,
    companyId: 'company-1',
    driverId: 'd-1',
    customerId: 'cu-1',
    driverName: 'سامر',
    customerName: 'بقالية الأمل',
    customerArea: 'شهبا',
    currency: 'SYP',
    exchangeRateAtSale: 11500,
    lines: [
      saleLine({ id: 'l-1', quantity: 3, soldUnitPriceMinor: 1500, lineTotalMinor: 4500 }),
      saleLine({
        id: 'l-2',
        productName: 'رز',
        unit: 'carton',
        quantity: 2,
        soldUnitPriceMinor: 24000,
        lineTotalMinor: 48000,
      }),
      saleLine({ id: 'l-3', productName: 'بسكويت', quantity: 2, isBonusFree: true, lineTotalMinor: 0 }),
    ],
    returns: [
      returnLine({ productName: 'عصير', unitPriceMinor: 1500, lineTotalMinor: 1500, condition: 'damaged' }),
    ],
    grossSalesMinor: 52500,
    returnsTotalMinor: 1500,
    netTotalMinor: 51000,
    previousBalanceMinor: 10000,
    totalBalanceBeforePaymentMinor: 61000,
    paidMinor: 20000,
    newBalanceDueMinor: 41000,
    equivalentSyp: 51000,
    equivalentUsdCents: 443,
    hasPriceOverride: false,
    status: 'posted',
    createdAt: '2025-05-01T08:05:00.000Z',
    syncState: 'synced',
    ...overrides,
  };
}

export function receiptCompany(overrides: Partial<Company> = {}): Company {
  return {
    id: 'company-1',
    name: 'شركة النور',
    code: 'NOOR',
    managerName: 'رنا',
    phone: '0944 000 111',
    address: 'السويداء',
    invoiceFooterNote: 'شكراً لتعاملكم',
    defaultCurrency: 'SYP',
    activeExchangeRate: 11500,
    createdAt: '2025-01-01T00:00:00.000Z',
    allowManagerCreateDrivers: false,
    sypTreasury: 0,
    usdTreasuryCents: 0,
    ...overrides,
  };
}

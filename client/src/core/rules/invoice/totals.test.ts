import { describe, expect, it } from 'vitest';
import { computeInvoiceTotals, type InvoiceTotalsInput } from './totals';
import { returnLine, saleLine } from './testLines';

const MAX = Number.MAX_SAFE_INTEGER;

function totals(overrides: Partial<InvoiceTotalsInput>) {
  return computeInvoiceTotals({
    currency: 'SYP',
    exchangeRateAtSale: 11500,
    lines: [],
    returns: [],
    previousBalanceMinor: 0,
    paidMinor: 0,
    ...overrides,
  });
}

describe('computeInvoiceTotals', () => {
  it('adds the lines, takes off the returns and carries the balance', () => {
    const result = totals({
      lines: [
        saleLine({ unit: 'carton', quantity: 2, soldUnitPriceMinor: 24000 }),
        saleLine({ unit: 'kg', quantity: 1, quantityMilli: 333, soldUnitPriceMinor: 7250 }),
        saleLine({ quantity: 5, soldUnitPriceMinor: 1000, isBonusFree: true }),
      ],
      returns: [returnLine({ quantity: 3, unitPriceMinor: 1000 })],
      previousBalanceMinor: 10000,
      paidMinor: 20000,
    });
    expect(result).toEqual({
      grossSalesMinor: 50414,
      returnsTotalMinor: 3000,
      netTotalMinor: 47414,
      totalBalanceBeforePaymentMinor: 57414,
      newBalanceDueMinor: 37414,
      equivalentSyp: 47414,
      equivalentUsdCents: 412,
      hasPriceOverride: false,
    });
  });

  it('recomputes line totals instead of trusting the stored ones', () => {
    const result = totals({
      lines: [saleLine({ quantity: 2, soldUnitPriceMinor: 1000, lineTotalMinor: 999999 })],
    });
    expect(result.grossSalesMinor).toBe(2000);
  });

  it('lets the net go negative when returns exceed sales, and ignores a negative payment', () => {
    const result = totals({
      lines: [saleLine({ soldUnitPriceMinor: 1000 })],
      returns: [returnLine({ quantity: 5, unitPriceMinor: 1000 })],
      previousBalanceMinor: 2000,
      paidMinor: -500,
    });
    expect(result).toMatchObject({
      netTotalMinor: -4000,
      totalBalanceBeforePaymentMinor: -2000,
      newBalanceDueMinor: -2000,
      equivalentSyp: -4000,
    });
  });

  it('converts a USD invoice to pounds at the sale rate, halves away from zero', () => {
    expect(totals({ currency: 'USD', lines: [saleLine({ soldUnitPriceMinor: 150 })] })).toMatchObject({
      equivalentSyp: 17250,
      equivalentUsdCents: 150,
    });
    const refund = totals({
      currency: 'USD',
      exchangeRateAtSale: 3,
      returns: [returnLine({ unitPriceMinor: 50 })],
    });
    expect(refund.equivalentSyp).toBe(-2);
  });

  it('flags an override only on a charged line', () => {
    expect(totals({ lines: [saleLine({ isPriceOverridden: true })] }).hasPriceOverride).toBe(true);
    expect(
      totals({ lines: [saleLine({ isPriceOverridden: true, isBonusFree: true })] }).hasPriceOverride,
    ).toBe(false);
  });

  it('clamps huge sums to the safe range', () => {
    const big = saleLine({ quantity: 1, soldUnitPriceMinor: MAX });
    const result = totals({
      lines: [big, big],
      previousBalanceMinor: MAX,
      paidMinor: Number.POSITIVE_INFINITY,
    });
    expect(result).toMatchObject({
      grossSalesMinor: MAX,
      netTotalMinor: MAX,
      totalBalanceBeforePaymentMinor: MAX,
      newBalanceDueMinor: MAX,
    });
    const refund = totals({ returns: [returnLine({ unitPriceMinor: MAX })], previousBalanceMinor: -MAX });
    expect(refund.totalBalanceBeforePaymentMinor).toBe(-MAX);
  });

  it('treats values that are not finite numbers as 0', () => {
    const result = totals({
      previousBalanceMinor: Number.NaN,
      paidMinor: undefined,
      exchangeRateAtSale: Number.NaN,
    });
    expect(result).toMatchObject({
      totalBalanceBeforePaymentMinor: 0,
      newBalanceDueMinor: 0,
      equivalentUsdCents: 0,
    });
  });
});

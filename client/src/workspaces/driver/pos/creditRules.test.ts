import { describe, expect, it } from 'vitest';
import { creditSituation, paymentRefusal, typedShortfall, type CreditInput } from './creditRules';

const input = (netMinor: number, previousBalanceMinor: number, creditLimitMinor?: number): CreditInput => ({
  netMinor,
  previousBalanceMinor,
  creditLimitMinor,
});

describe('creditSituation', () => {
  it.each<[string, CreditInput, string, boolean, number]>([
    ['no limit', input(10000, 50000), 'cash-or-credit', false, 0],
    ['within the limit', input(10000, 0, 20000), 'cash-or-credit', false, 0],
    ['over the limit', input(10000, 15000, 20000), 'cash-or-credit', true, 5000],
    ['cash-only', input(10000, 0, 0), 'cash-only', true, 10000],
    [
      'a balance already above the limit needs no more than the net',
      input(10000, 90000, 20000),
      'cash-or-credit',
      true,
      10000,
    ],
    ['returns worth more than the sales', input(-3000, 90000, 0), 'save-only', false, 0],
  ])('%s', (_, credit, choice, over, minimumCash) => {
    const situation = creditSituation(credit);
    expect([situation.choice, situation.over, situation.minimumCash]).toEqual([choice, over, minimumCash]);
  });
});

describe('paymentRefusal', () => {
  it('asks a cash-only shop for the whole net', () => {
    expect(paymentRefusal(input(10000, 0, 0), 0, 'SYP')).toBe(
      'هذا الحساب نقدي فقط — يلزم تحصيل 10,000 ل.س نقداً على الأقل لإتمام الفاتورة.',
    );
  });

  it('asks for the cash missing above the part already paid', () => {
    expect(paymentRefusal(input(10000, 15000, 20000), 2000, 'SYP')).toBe(
      'الرصيد المتبقي يتجاوز سقف الائتمان المسموح للمحل — يلزم تحصيل 3,000 ل.س إضافية نقداً.',
    );
  });

  it('never asks for more than the net when the balance was already over', () => {
    expect(paymentRefusal(input(10000, 90000, 20000), 0, 'USD')).toBe(
      'الرصيد المتبقي يتجاوز سقف الائتمان المسموح للمحل — يلزم تحصيل $100.00 إضافية نقداً.',
    );
  });

  it.each<[string, CreditInput, number]>([
    ['enough cash', input(10000, 15000, 20000), 5000],
    ['the full net', input(10000, 90000, 20000), 10000],
    ['no limit', input(10000, 90000), 0],
    ['a negative invoice', input(-500, 90000, 0), 0],
  ])('accepts %s', (_, credit, paid) => {
    expect(paymentRefusal(credit, paid, 'SYP')).toBeNull();
  });
});

describe('typedShortfall', () => {
  it('is the cash still missing below the minimum, and nothing once it is covered', () => {
    const credit = input(10000, 15000, 20000);
    const situation = creditSituation(credit);
    expect(typedShortfall(credit, situation, 1000)).toBe(4000);
    expect(typedShortfall(credit, situation, 5000)).toBeNull();
    expect(typedShortfall(credit, situation, 12000)).toBeNull();
  });
});

import { describe, expect, it } from 'vitest';
import {
  computeDayFigures,
  countsForDay,
  hasUsdFigures,
  isDayOpen,
  matchingHandover,
  pickTodaySettlement,
  selectDayDocuments,
  settlementWindowStart,
  type DayDocuments,
} from './dayFigures';
import { collection, COMPANY, DAY, DRIVER, sale, settled, spending } from './testDocuments';

const scope = { companyId: COMPANY, driverId: DRIVER, date: DAY };
const none: DayDocuments = { invoices: [], vouchers: [], expenses: [] };

function figuresOf(documents: Partial<DayDocuments>) {
  return computeDayFigures(selectDayDocuments({ ...none, ...documents }, scope));
}

describe('the day figures', () => {
  it.each([
    {
      name: 'sales paid in pounds',
      documents: { invoices: [sale(40_000, { id: 'i1' }), sale(2_500, { id: 'i2' })] },
      expected: { collectedSyp: 42_500, expensesSyp: 0, expectedSyp: 42_500, expectedUsdCents: 0 },
    },
    {
      name: 'vouchers add to the sales of their currency',
      documents: {
        invoices: [sale(10_000, { id: 'i1' }), sale(1_250, { id: 'i2', currency: 'USD' })],
        vouchers: [collection(5_000, { id: 'v1' }), collection(300, { id: 'v2', currency: 'USD' })],
      },
      expected: {
        collectedSyp: 15_000,
        collectedUsdCents: 1_550,
        expectedSyp: 15_000,
        expectedUsdCents: 1_550,
      },
    },
    {
      name: 'expenses come off their own currency only',
      documents: {
        invoices: [sale(50_000, { id: 'i1' }), sale(2_000, { id: 'i2', currency: 'USD' })],
        expenses: [spending(7_000, { id: 'e1' }), spending(150, { id: 'e2', currency: 'USD' })],
      },
      expected: {
        expensesSyp: 7_000,
        expensesUsdCents: 150,
        expectedSyp: 43_000,
        expectedUsdCents: 1_850,
      },
    },
    {
      name: 'expenses above the takings leave a negative expectation',
      documents: {
        invoices: [sale(100_000, { id: 'i1' })],
        expenses: [spending(120_000, { id: 'e1' })],
      },
      expected: { collectedSyp: 100_000, expensesSyp: 120_000, expectedSyp: -20_000 },
    },
    {
      name: 'voided documents are left out',
      documents: {
        invoices: [sale(9_000, { id: 'i1' }), sale(4_000, { id: 'i2', voided: true })],
        vouchers: [collection(3_000, { id: 'v1', voided: true })],
        expenses: [spending(1_000, { id: 'e1', voided: true })],
      },
      expected: { collectedSyp: 9_000, expensesSyp: 0, expectedSyp: 9_000 },
    },
    {
      name: 'another business day is left out',
      documents: {
        invoices: [sale(9_000, { id: 'i1' }), sale(4_000, { id: 'i2', date: '2025-03-01' })],
        vouchers: [collection(3_000, { id: 'v1', date: '2025-03-03' })],
        expenses: [spending(1_000, { id: 'e1', date: '2025-03-01' })],
      },
      expected: { collectedSyp: 9_000, expensesSyp: 0, expectedSyp: 9_000 },
    },
    {
      name: 'without a date key the creation time in the business zone decides',
      documents: {
        // 22:30 UTC on 1 March is 01:30 on 2 March in the business zone.
        invoices: [sale(6_000, { id: 'i1', date: null, createdAt: '2025-03-01T22:30:00.000Z' })],
        vouchers: [collection(700, { id: 'v1', date: null, createdAt: '2025-03-01T20:30:00.000Z' })],
      },
      expected: { collectedSyp: 6_000, expectedSyp: 6_000 },
    },
    {
      name: "others' documents and head-office vouchers are left out",
      documents: {
        invoices: [sale(5_000, { id: 'i1', by: 'other' }), sale(800, { id: 'i2', companyId: 'co2' })],
        vouchers: [collection(2_000, { id: 'v1', source: 'manager_hq' }), collection(900, { id: 'v2' })],
        expenses: [spending(400, { id: 'e1', by: 'other' })],
      },
      expected: { collectedSyp: 900, expensesSyp: 0, expectedSyp: 900 },
    },
  ])('$name', ({ documents, expected }) => {
    expect(figuresOf(documents)).toMatchObject(expected);
  });

  it('shows the dollar card only when some dollar figure is not zero', () => {
    expect(hasUsdFigures(figuresOf({ invoices: [sale(1_000, { id: 'i1' })] }))).toBe(false);
    expect(hasUsdFigures(figuresOf({ expenses: [spending(5, { id: 'e1', currency: 'USD' })] }))).toBe(true);
  });

  it('hands over what is expected, never less than zero', () => {
    expect(matchingHandover(figuresOf({ expenses: [spending(3_000, { id: 'e1' })] }))).toEqual({
      handedSyp: 0,
      handedUsdCents: 0,
    });
    expect(matchingHandover(figuresOf({ invoices: [sale(4_200, { id: 'i1', currency: 'USD' })] }))).toEqual({
      handedSyp: 0,
      handedUsdCents: 4_200,
    });
  });
});

describe('the settlement window', () => {
  const morning = settled('s1', 'approved', '2025-03-02T09:00:00.000Z');
  const pending = settled('s2', 'pending_manager', '2025-03-02T12:00:00.000Z');
  const disputed = settled('s3', 'disputed', '2025-03-02T15:00:00.000Z');

  it('starts after the latest standing settlement, ignoring disputed and superseded ones', () => {
    expect(settlementWindowStart([])).toBe(0);
    expect(settlementWindowStart([morning, pending, disputed])).toBe(Date.parse(pending.createdAt));
    expect(settlementWindowStart([disputed, settled('s4', 'superseded', '2025-03-02T16:00:00Z')])).toBe(0);
  });

  it.each([
    { createdAt: '2025-03-02T11:59:59.000Z', counts: false },
    { createdAt: '2025-03-02T12:00:00.000Z', counts: false },
    { createdAt: '2025-03-02T12:00:01.000Z', counts: true },
    { createdAt: 'not a time', counts: true },
  ])('a record created at $createdAt counts after noon: $counts', ({ createdAt, counts }) => {
    const windowStart = Date.parse('2025-03-02T12:00:00.000Z');
    expect(countsForDay({ businessDate: DAY, createdAt }, DAY, windowStart)).toBe(counts);
  });
});

describe("the day's settlement", () => {
  it('prefers a standing settlement, then the newest, then the greater id', () => {
    const superseded = settled('s9', 'superseded', '2025-03-02T18:00:00.000Z');
    const early = settled('s1', 'disputed', '2025-03-02T09:00:00.000Z');
    const tieLow = settled('s2', 'pending_manager', '2025-03-02T12:00:00.000Z');
    const tieHigh = settled('s3', 'pending_manager', '2025-03-02T12:00:00.000Z');
    expect(pickTodaySettlement([])).toBeNull();
    expect(pickTodaySettlement([superseded, early])?.id).toBe('s1');
    expect(pickTodaySettlement([tieHigh, early, tieLow, superseded])?.id).toBe('s3');
    expect(pickTodaySettlement([superseded])?.id).toBe('s9');
  });

  it.each([
    { status: null, justSubmitted: null, open: true },
    { status: 'pending_manager', justSubmitted: null, open: false },
    { status: 'approved', justSubmitted: null, open: false },
    { status: 'disputed', justSubmitted: null, open: true },
    { status: 'superseded', justSubmitted: null, open: true },
    // Just handed over and the new record not visible yet: the old state still shows.
    { status: null, justSubmitted: { date: DAY, settlementId: null, status: null }, open: false },
    { status: 'disputed', justSubmitted: { date: DAY, settlementId: 's1', status: 'disputed' }, open: false },
    {
      status: 'disputed',
      justSubmitted: { date: '2025-03-01', settlementId: 's1', status: 'disputed' },
      open: true,
    },
  ] as const)('with $status and $justSubmitted the day is open: $open', ({ status, justSubmitted, open }) => {
    const settlement = status === null ? null : settled('s1', status, '2025-03-02T09:00:00.000Z');
    expect(isDayOpen(settlement, DAY, justSubmitted)).toBe(open);
  });
});

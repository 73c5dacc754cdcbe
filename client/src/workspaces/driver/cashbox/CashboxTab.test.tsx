// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { db, userFromRow, type Settlement } from '../../../core/store';
import { AppProvider } from '../../../app/session/AppProvider';
import { storeSignedIn } from '../../../app/testing/appHarness';
import { fakeServices } from '../../../app/testing/fakeServices';
import { CashboxTab } from './CashboxTab';
import { sale, settled, spending } from '../../../core/rules/testDocuments';

afterEach(async () => {
  cleanup();
  await db.delete({ disableAutoOpen: false });
});

// The fake clock reads 12:00 on 1 March in the business zone.
const TODAY = { date: '2025-03-01', createdAt: '2025-03-01T06:00:00.000Z', companyId: 'company-1' };

async function seed() {
  const fake = fakeServices();
  await storeSignedIn(fake, 'driver', 'drv');
  await db.users.put(userFromRow({ id: 'drv', company_id: 'company-1', role: 'driver', full_name: 'سامر' }));
  await db.invoices.bulkPut([
    sale(100_000, { id: 'i1', ...TODAY }),
    sale(30_000, { id: 'i-yesterday', ...TODAY, date: '2025-02-28' }),
  ]);
  await db.expenses.put(spending(120_000, { id: 'e1', ...TODAY }));
  return fake;
}

async function open(fake: ReturnType<typeof fakeServices>) {
  render(
    <AppProvider services={fake.services}>
      <CashboxTab footer={<p>إعدادات الجهاز</p>} />
    </AppProvider>,
  );
  // Ready once the session's driver is read and the day's two documents are listed.
  await waitFor(() => expect(screen.getByText(/حركات اليوم/).textContent).toContain('(2)'));
  expect(screen.getByText('إعدادات الجهاز')).toBeTruthy();
}

async function swipe(label: string) {
  const input = await screen.findByRole('slider', { name: label });
  const track = input.parentElement as HTMLElement;
  track.getBoundingClientRect = () => ({
    left: 0,
    right: 400,
    width: 400,
    top: 0,
    bottom: 52,
    height: 52,
    x: 0,
    y: 0,
    toJSON: () => ({}),
  });
  track.style.direction = 'rtl';
  fireEvent.pointerDown(input, { clientX: 390 });
  await act(async () => {
    for (const value of [5, 40, 70, 97]) fireEvent.change(input, { target: { value: String(value) } });
    await Promise.resolve();
  });
}

async function storedSettlements(count: number): Promise<Settlement[]> {
  await waitFor(async () => expect(await db.settlements.count()).toBe(count));
  return db.settlements.orderBy('id').toArray();
}

const closeSection = () => screen.getByRole('region', { name: 'إغلاق اليوم وتسليم الصندوق' });

describe('CashboxTab', () => {
  it('hands over zero when the expenses exceed the takings, then locks the day', async () => {
    await open(await seed());
    expect(screen.getByText('صافي الصندوق (ل.س)').parentElement?.textContent).toContain('20,000');
    expect(screen.queryByText('صافي الصندوق ($)')).toBeNull();
    expect(screen.getByText(/المصاريف تتجاوز التحصيل اليوم/)).toBeTruthy();

    await swipe('تسليم الصندوق المطابق');
    const [settlement] = await storedSettlements(1);
    expect(settlement).toMatchObject({
      dateStr: '2025-03-01',
      expectedSyp: -20_000,
      handedSyp: 0,
      varianceSyp: 20_000,
      status: 'pending_manager',
    });
    await waitFor(() => expect(within(closeSection()).getByText('بانتظار الاعتماد')).toBeTruthy());
    expect(within(closeSection()).getByText(/تم تسليم/)).toBeTruthy();
    expect(screen.getByText('مقفل بعد التسليم')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'مصروف' })).toBeNull();
  });

  it('shows the manager note of a disputed settlement and resubmits typed amounts with a note', async () => {
    const fake = await seed();
    await db.settlements.put({
      ...settled('s-disputed', 'disputed', '2025-03-01T07:00:00.000Z', 'ينقص 5000'),
      companyId: 'company-1',
      dateStr: '2025-03-01',
    });
    await open(fake);
    // The settlements are read by a query of their own, which may answer after the day's list.
    expect(await within(closeSection()).findByText('مُعاد للمراجعة')).toBeTruthy();
    expect(within(closeSection()).getByText('ملاحظة الإدارة: ينقص 5000')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'تسجيل فرق / ملاحظة' }));
    const pounds = screen.getByLabelText('المسلَّم الفعلي (ل.س)');
    expect((pounds as HTMLInputElement).value).toBe('0');
    fireEvent.change(pounds, { target: { value: 'abc' } });
    expect(screen.getByText('يرجى إدخال أرقام صحيحة موجبة (أو 0).')).toBeTruthy();
    await swipe('تأكيد وترحيل بالمبلغ المدخل');
    expect(
      await screen.findByText('يرجى إدخال أرقام صحيحة موجبة (أو 0) للمبالغ الفعلية المسلمة قبل التأكيد'),
    ).toBeTruthy();
    expect(await db.settlements.count()).toBe(1);

    fireEvent.change(pounds, { target: { value: '5000' } });
    expect(screen.getByLabelText('الفرق المسجّل:').textContent).toContain('25,000');
    fireEvent.change(screen.getByLabelText('سبب الفرق أو ملاحظة للمحاسب'), { target: { value: 'من جيبي' } });
    await swipe('تأكيد وترحيل بالمبلغ المدخل');
    const settlements = await storedSettlements(2);
    const fresh = settlements.find((row) => row.id !== 's-disputed');
    expect(fresh).toMatchObject({
      handedSyp: 5_000,
      varianceSyp: 25_000,
      notes: 'من جيبي',
      status: 'pending_manager',
    });
    await waitFor(async () => expect((await db.settlements.get('s-disputed'))?.status).toBe('superseded'));
    await waitFor(() => expect(within(closeSection()).getByText('بانتظار الاعتماد')).toBeTruthy());
  });

  it('records an expense from the dialog with the default fuel description', async () => {
    await open(await seed());
    fireEvent.click(await screen.findByRole('button', { name: 'مصروف' }));
    const dialog = await screen.findByRole('dialog', { name: 'تسجيل مصروف يومي' });
    fireEvent.change(within(dialog).getByLabelText('المبلغ'), { target: { value: '0' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'تأكيد تسجيل المصروف' }));
    expect(await within(dialog).findByText('يرجى إدخال مبلغ مصروف صحيح أكبر من صفر')).toBeTruthy();
    expect(await db.expenses.count()).toBe(1);
    fireEvent.click(within(dialog).getByRole('button', { name: 'إغلاق' }));

    fireEvent.click(screen.getByRole('button', { name: 'مصروف' }));
    const again = await screen.findByRole('dialog', { name: 'تسجيل مصروف يومي' });
    fireEvent.click(within(again).getByRole('button', { name: 'دولار' }));
    fireEvent.change(within(again).getByLabelText('المبلغ'), { target: { value: '2.5' } });
    fireEvent.click(within(again).getByRole('button', { name: 'تأكيد تسجيل المصروف' }));
    await waitFor(async () => expect(await db.expenses.count()).toBe(2));
    const added = (await db.expenses.toArray()).find((expense) => expense.id !== 'e1');
    expect(added).toMatchObject({
      category: 'fuel',
      description: 'وقود السيارة',
      currency: 'USD',
      amountMinor: 250,
    });
    await waitFor(() => expect(screen.getByText('صافي الصندوق ($)')).toBeTruthy());
  });

  it('reopens for money taken after a standing handover and hands over exactly that remainder', async () => {
    const fake = await seed();
    await db.settlements.put({
      ...settled('s-approved', 'approved', '2025-03-01T07:00:00.000Z'),
      companyId: 'company-1',
      driverId: 'drv',
      dateStr: '2025-03-01',
      handedSyp: 0,
    });
    await db.invoices.put(sale(30_000, { id: 'i-late', ...TODAY, createdAt: '2025-03-01T08:00:00.000Z' }));
    render(
      <AppProvider services={fake.services}>
        <CashboxTab />
      </AppProvider>,
    );
    const remainder = await within(closeSection()).findByLabelText('مبالغ بعد التسليم');
    expect(remainder.textContent).toContain('30,000');
    expect(within(closeSection()).getByText(/تم تسليم/)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'مصروف' })).toBeTruthy();

    await swipe('تسليم الصندوق المطابق');
    const settlements = await storedSettlements(2);
    expect(settlements.find((row) => row.id !== 's-approved')).toMatchObject({
      expectedSyp: 30_000,
      handedSyp: 30_000,
      varianceSyp: 0,
      status: 'pending_manager',
    });
    expect((await db.settlements.get('s-approved'))?.status).toBe('approved');
    await waitFor(() => expect(within(closeSection()).getByText('بانتظار الاعتماد')).toBeTruthy());
    expect(within(closeSection()).queryByLabelText('مبالغ بعد التسليم')).toBeNull();
    expect(screen.getByText('مقفل بعد التسليم')).toBeTruthy();
  });
});

// @vitest-environment jsdom
// What back and the header do with the layers the tabs open, and the history an administrator's
// preview leaves alone.
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { customerFromRow, db, productFromRow, userFromRow } from '../../../core/store';
import { mount, storeSignedIn } from '../../../app/testing/appHarness';
import { fakeServices } from '../../../app/testing/fakeServices';
import { SUPPORT_VIEW_KEY } from '../../../app/session/storageKeys';
import { sale } from '../../../core/rules/testDocuments';

afterEach(async () => {
  cleanup();
  await db.delete({ disableAutoOpen: false });
});
beforeEach(() => window.history.replaceState(null, '', '/'));

const currentTab = () =>
  screen.getAllByRole('button').find((button) => button.getAttribute('aria-current') === 'page')?.textContent;

async function driverWorkspace() {
  const fake = fakeServices();
  await storeSignedIn(fake, 'driver');
  return mount(fake, 'واجهة المندوب');
}

async function back() {
  act(() => window.history.back());
  // The browser answers back with a popstate event of its own, after this task.
  await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
}

describe('back on the cash-box tab', () => {
  it('closes the expense dialog, keeping what the tab shows, before going home', async () => {
    await driverWorkspace();
    act(() => screen.getByRole('button', { name: 'الصندوق' }).click());
    fireEvent.click(await screen.findByRole('button', { name: 'مصروف' }));
    const dialog = await screen.findByRole('dialog', { name: 'تسجيل مصروف يومي' });
    fireEvent.change(within(dialog).getByLabelText('المبلغ'), { target: { value: '2500' } });
    await back();
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'تسجيل مصروف يومي' })).toBeNull());
    expect(currentTab()).toBe('الصندوق');
    await back();
    await waitFor(() => expect(currentTab()).toBe('اليوم'));
  });

  it('closes a receipt opened from the day’s movements', async () => {
    await driverWorkspace();
    await db.invoices.put(
      sale(5_000, {
        id: 'inv-today',
        companyId: 'company-1',
        by: 'u1',
        date: '2025-03-01',
        createdAt: '2025-03-01T06:00:00.000Z',
      }),
    );
    act(() => screen.getByRole('button', { name: 'الصندوق' }).click());
    fireEvent.click(await screen.findByText(/حركات اليوم/));
    fireEvent.click(await screen.findByRole('button', { name: /بقالية الأمل/ }));
    await screen.findByRole('dialog', { name: /فاتورة مبيعات/ });
    await back();
    await waitFor(() => expect(screen.queryByRole('dialog', { name: /فاتورة مبيعات/ })).toBeNull());
    expect(currentTab()).toBe('الصندوق');
  });
});

describe('the header', () => {
  it('opens the device settings with the sign-out, and back closes them', async () => {
    await driverWorkspace();
    fireEvent.click(screen.getByRole('button', { name: 'إعدادات الجهاز والطابعة' }));
    const sheet = await screen.findByRole('dialog', { name: 'إعدادات الجهاز والطابعة' });
    expect(within(sheet).getByRole('button', { name: 'تبديل المظهر' })).toBeTruthy();
    expect(within(sheet).getByRole('button', { name: 'تسجيل الخروج' })).toBeTruthy();
    expect(window.history.state).toEqual({ zvDriverGuard: true, tab: 'home' });
    await back();
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'إعدادات الجهاز والطابعة' })).toBeNull());
  });
});

describe("an administrator's read-only preview", () => {
  it('pushes no history marker', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'manager');
    await db.users.put(
      userFromRow({ id: 'u2', company_id: 'company-1', role: 'driver', full_name: 'سامر', username: 's' }),
    );
    fake.services.session.setItem(
      SUPPORT_VIEW_KEY,
      JSON.stringify({ active: true, sessionId: 's1', targetUserId: 'u2', readOnly: true }),
    );
    await mount(fake, 'واجهة المندوب');
    act(() => screen.getByRole('button', { name: 'الزبائن' }).click());
    expect(currentTab()).toBe('الزبائن');
    expect(window.history.state).toBeNull();
  });
});

describe('a composition whose customer vanished', () => {
  it('is cleared, and does not come back with the record', async () => {
    await driverWorkspace();
    const shop = customerFromRow({ id: 'c1', company_id: 'company-1', name: 'بقالية الأمل' });
    await db.customers.put(shop);
    await db.products.put(
      productFromRow({ id: 'p1', company_id: 'company-1', name: 'شاي', is_active: true }),
    );
    act(() => screen.getByRole('button', { name: 'الزبائن' }).click());
    fireEvent.click(await screen.findByRole('button', { name: 'فاتورة' }));
    await screen.findByRole('region', { name: 'بقالية الأمل' });
    await act(() => db.customers.delete('c1'));
    await waitFor(() => expect(screen.queryByRole('region', { name: 'بقالية الأمل' })).toBeNull());
    await act(() => db.customers.put(shop));
    await screen.findByRole('button', { name: 'فاتورة' });
    expect(screen.queryByRole('region', { name: 'بقالية الأمل' })).toBeNull();
  });
});

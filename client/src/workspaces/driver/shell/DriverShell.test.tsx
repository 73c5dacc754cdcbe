// @vitest-environment jsdom
import { act, cleanup, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { customerFromRow, db, productFromRow } from '../../../core/store';
import { mount, storeSignedIn } from '../../../app/testing/appHarness';
import { fakeServices } from '../../../app/testing/fakeServices';
import { MAP_MODE_KEY } from '../../../app/session/useMapPreferences';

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

describe('DriverShell', () => {
  it('guards the history while away from home, and back returns home', async () => {
    await driverWorkspace();
    expect(currentTab()).toBe('اليوم');
    act(() => screen.getByRole('button', { name: 'الزبائن' }).click());
    expect(window.history.state).toEqual({ zvDriverGuard: true, tab: 'customers' });
    act(() => screen.getByRole('button', { name: 'الصندوق' }).click());
    expect(window.history.state).toEqual({ zvDriverGuard: true, tab: 'cashbox' });
    act(() => window.history.back());
    await waitFor(() => expect(currentTab()).toBe('اليوم'));
    await waitFor(() => expect(window.history.state).toBeNull());
  });

  it('refuses to open an invoice without an active product', async () => {
    const { app } = await driverWorkspace();
    await db.customers.put({
      ...customerFromRow({
        id: 'c1',
        company_id: 'company-1',
        name: 'بقالية الأمل',
      }),
      assignedDriverId: 'u1',
      visitDays: ['sat', 'sun', 'mon', 'tue', 'wed', 'thu', 'fri'],
    });
    await db.products.put({ ...productFromRow({ id: 'p', company_id: 'company-1' }), isActive: false });
    act(() => screen.getByRole('button', { name: /بقالية الأمل/ }).click());
    expect(app().toasts.map((toast) => toast.message)).toContain(
      'لم تُضف مواد إلى الكتالوج بعد — اطلب من المدير إضافة المواد والأسعار.',
    );
  });

  it('activates an offline map pack and keeps the coming-soon one closed', async () => {
    const { app, fake } = await driverWorkspace();
    act(() => screen.getByRole('button', { name: 'الصندوق' }).click());
    act(() => screen.getByText('إعدادات الجهاز والطابعة').click());
    const activate = await screen.findByRole('button', { name: 'تفعيل' });
    act(() => activate.click());
    await waitFor(() =>
      expect(app().toasts.map((toast) => toast.message)).toContain('تم تفعيل «الخريطة التفصيلية — السويداء»'),
    );
    expect((await db.mapPacks.get('suwayda_detailed'))?.active).toBe(true);
    expect((await db.mapPacks.get('suwayda_basic'))?.active).toBe(false);
    expect(fake.services.local.getItem(MAP_MODE_KEY)).toBe('detailed');
    expect(app().mapStyleMode).toBe('detailed');
  });
});

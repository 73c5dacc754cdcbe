// @vitest-environment jsdom
import { act, cleanup, renderHook, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { db, userFromRow } from '../../core/store';
import { addOutboxEntry, mount, storeSignedIn } from '../testing/appHarness';
import { fakeServices } from '../testing/fakeServices';
import type { WriteContext } from '../../core/actions/writeContext';
import { useApp } from './AppContext';
import { DRIVING_MODE_KEY, SESSION_USER_KEY, SUPPORT_VIEW_KEY } from './storageKeys';

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  await db.delete({ disableAutoOpen: false });
});
beforeEach(() => window.history.replaceState(null, '', '/'));

describe('useApp', () => {
  it('fails outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => renderHook(() => useApp())).toThrow('useApp must be used inside AppProvider');
  });
});

describe('toasts', () => {
  it('keeps the last three of four quick toasts', async () => {
    const { app } = await mount();
    act(() => ['أول', 'ثاني', 'ثالث', 'رابع'].forEach((message) => app().notify(message, 'info')));
    expect(app().toasts.map((toast) => toast.message)).toEqual(['ثاني', 'ثالث', 'رابع']);
    expect(screen.getByRole('status').textContent).toBe('ثانيثالثرابع');
  });

  it('removes a toast after 3.8 s, or 8 s when it has an action', async () => {
    const { app } = await mount();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    act(() => {
      app().notify('تم الحفظ');
      app().notify('تم الحذف', 'warn', { label: 'تراجع', onAction: () => undefined });
    });
    expect(app().toasts.map((toast) => toast.tone)).toEqual(['success', 'warn']);
    act(() => {
      vi.advanceTimersByTime(3_800);
    });
    expect(app().toasts.map((toast) => toast.message)).toEqual(['تم الحذف']);
    act(() => {
      vi.advanceTimersByTime(4_200);
    });
    expect(app().toasts).toEqual([]);
  });

  it('runs the action once, removes the toast and cancels its timer', async () => {
    const { app } = await mount();
    const onAction = vi.fn();
    act(() => app().notify('تم الحذف', 'info', { label: 'تراجع', onAction, durationMs: 60_000 }));
    act(() => screen.getByRole('button', { name: 'تراجع' }).click());
    expect(onAction).toHaveBeenCalledTimes(1);
    expect(app().toasts).toEqual([]);
  });
});

describe('support view', () => {
  it.each([
    ['read-only', true, true],
    ['editable', false, false],
  ])('a %s view stops writes: %s', async (_, readOnly, stops) => {
    const fake = fakeServices();
    fake.services.session.setItem(
      SUPPORT_VIEW_KEY,
      JSON.stringify({ active: true, sessionId: 's', targetUserId: 'u2', readOnly }),
    );
    const { app } = await mount(fake);
    const action = vi.fn((context: WriteContext, input: string) =>
      Promise.resolve(`${input}@${context.now()}`),
    );
    let answer: Promise<string> = Promise.resolve('');
    act(() => {
      answer = app().runWrite(action, 'x');
    });
    if (stops) await expect(answer).rejects.toThrow(new Error('READ_ONLY'));
    else await expect(answer).resolves.toBe(`x@${fake.services.now()}`);
    expect(action).toHaveBeenCalledTimes(stops ? 0 : 1);
    expect(app().toasts.map((toast) => [toast.message, toast.tone])).toEqual(
      stops ? [['أنت في وضع المعاينة الآمن — فعّل التعديل من الشريط العلوي أولاً', 'warn']] : [],
    );
  });

  it.each(['{"active":false}', 'not json', '[]'])('ignores the record %s', async (raw) => {
    const fake = fakeServices();
    fake.services.session.setItem(SUPPORT_VIEW_KEY, raw);
    const { app } = await mount(fake);
    expect(app().impersonation).toBeNull();
  });

  it('shows the support view’s target user when the record exists locally', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'manager');
    await db.users.put(userFromRow({ id: 'u2', company_id: 'company-1', role: 'driver', full_name: 'وسيم' }));
    fake.services.session.setItem(
      SUPPORT_VIEW_KEY,
      JSON.stringify({ active: true, sessionId: 's', targetUserId: 'u2', readOnly: true }),
    );
    const { app } = await mount(fake, 'واجهة المندوب');
    expect(app().currentUser?.id).toBe('u1');
    expect(app().effectiveUser?.id).toBe('u2');
  });
});

describe('driving mode', () => {
  it('switches a manager to the driver workspace and back, remembering it for the tab', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'manager');
    const { app } = await mount(fake, 'لوحة إدارة الشركة');
    act(() => app().toggleManagerDrivingMode());
    await screen.findByRole('heading', { name: 'واجهة المندوب' });
    expect(fake.services.session.values.get(DRIVING_MODE_KEY)).toBe('true');
    expect(app().toasts.at(-1)?.message).toBe(
      'تم التبديل إلى وضع المندوب الميداني — يمكنك البيع والتوزيع مباشرة من حسابك',
    );
    act(() => app().toggleManagerDrivingMode());
    await screen.findByRole('heading', { name: 'لوحة إدارة الشركة' });
    expect(fake.services.session.values.get(DRIVING_MODE_KEY)).toBe('false');
    expect(app().toasts.at(-1)?.message).toBe('تمت العودة إلى لوحة إدارة الشركة');
  });

  it('does nothing for a driver', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    const { app } = await mount(fake, 'واجهة المندوب');
    act(() => app().toggleManagerDrivingMode());
    expect(app().managerDrivingMode).toBe(false);
    expect(app().toasts).toEqual([]);
  });

  it('is off again after signing out and in', async () => {
    const fake = fakeServices([{ id: 'u1', username: 'rana', password: 'pw', role: 'manager' }]);
    await storeSignedIn(fake, 'manager');
    fake.services.session.setItem(DRIVING_MODE_KEY, 'true');
    const { app } = await mount(fake, 'واجهة المندوب');
    await act(() => app().requestSafeLogout());
    expect(fake.services.session.values.has(DRIVING_MODE_KEY)).toBe(false);
    await act(() => app().loginCustomer('rana', 'pw'));
    await screen.findByRole('heading', { name: 'لوحة إدارة الشركة' });
  });
});

describe('route target', () => {
  it('keeps the next customer and a chosen stop order', async () => {
    const { app } = await mount();
    act(() => app().setRouteStartCustomer('c2', []));
    expect([app().activeTargetCustomerId, app().customStopOrder]).toEqual(['c2', []]);
    act(() => app().setRouteStartCustomer('c3', ['c3', 'c1']));
    expect([app().activeTargetCustomerId, app().customStopOrder]).toEqual(['c3', ['c3', 'c1']]);
    act(() => app().clearRouteTarget());
    expect([app().activeTargetCustomerId, app().customStopOrder]).toEqual([null, ['c3', 'c1']]);
  });
});

describe('authentication events', () => {
  it('returns to the sign-in screen when the session ends with nothing unsent', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake);
    await mount(fake, 'لوحة إدارة الشركة');
    act(() => fake.emit('SIGNED_OUT'));
    await screen.findByRole('heading', { name: 'تسجيل الدخول' });
    expect(fake.services.local.values.has(SESSION_USER_KEY)).toBe(false);
  });

  it('blocks the workspace when the session ends while changes are unsent', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake);
    await addOutboxEntry();
    await mount(fake, 'لوحة إدارة الشركة');
    act(() => fake.emit('SIGNED_OUT'));
    await screen.findByRole('heading', { name: 'الحساب متوقف مؤقتاً' });
    expect(screen.getByText('انتهت جلسة الدخول — بياناتك غير المرسلة محفوظة محلياً بأمان.')).toBeTruthy();
    expect(screen.getByText('شركة النور')).toBeTruthy();
    expect(fake.services.local.values.get(SESSION_USER_KEY)).toBe('u1');
  });

  it('pushes the outbox after a token refresh', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    await mount(fake, 'واجهة المندوب');
    act(() => fake.emit('TOKEN_REFRESHED'));
    await waitFor(() =>
      expect(fake.pushOutbox).toHaveBeenCalledWith(
        false,
        expect.objectContaining({ activeCompanyId: 'company-1', actorUserId: 'u1' }),
      ),
    );
  });

  it('ignores the end of the session that its own sign-out causes', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake);
    await addOutboxEntry();
    const { app } = await mount(fake, 'لوحة إدارة الشركة');
    await act(() => app().confirmForceLogout());
    await screen.findByRole('heading', { name: 'تسجيل الدخول' });
    expect(app().isBlocked).toBe(false);
  });
});

describe('signing out', () => {
  it('signs out at once and wipes the company’s data when nothing is unsent', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake);
    await db.savedAccounts.put({
      userId: 'u1',
      username: 'rana',
      fullName: 'رنا',
      role: 'manager',
      companyId: 'company-1',
      companyName: 'شركة النور',
      lastUsedAt: '2025-03-01T09:00:00.000Z',
    });
    await mount(fake, 'لوحة إدارة الشركة');
    // On a narrow screen the manager's sign-out sits in the header's menu.
    act(() => screen.getByRole('button', { name: 'القائمة' }).click());
    act(() => screen.getByRole('button', { name: 'تسجيل الخروج' }).click());
    await screen.findByRole('heading', { name: 'تسجيل الدخول' });
    expect(fake.auth.signOut).toHaveBeenCalledTimes(1);
    expect([await db.users.count(), await db.companies.count(), await db.savedAccounts.count()]).toEqual([
      0, 0, 1,
    ]);
    expect(await db.mapPacks.count()).toBe(3);
  });

  it('opens the guard with the counts while changes are unsent, and stays on request', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake);
    await addOutboxEntry();
    await addOutboxEntry(true);
    const { app } = await mount(fake, 'لوحة إدارة الشركة');
    await act(() => app().requestSafeLogout());
    expect(fake.pushOutbox).toHaveBeenCalledWith(
      false,
      expect.objectContaining({ forceRetryAll: true, activeCompanyId: 'company-1', actorUserId: 'u1' }),
    );
    expect(app().logoutGuardState).toEqual({ open: true, pendingCount: 2, failedCount: 1 });
    const dialog = screen.getByRole('dialog', { name: 'حركات بانتظار الإرسال' });
    expect(dialog.textContent).toContain('حركة / فاتورة محفوظة على هذا الجهاز لم تُرسل بعد');
    act(() => screen.getByRole('button', { name: 'البقاء داخل الحساب' }).click());
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(fake.auth.signOut).not.toHaveBeenCalled();
    expect(await db.users.count()).toBe(1);
  });

  it('discards the unsent changes on a forced sign-out', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake);
    await addOutboxEntry();
    const { app } = await mount(fake, 'لوحة إدارة الشركة');
    await act(() => app().requestSafeLogout());
    act(() => screen.getByRole('button', { name: 'تسجيل الخروج دون مزامنة' }).click());
    await screen.findByRole('heading', { name: 'تسجيل الدخول' });
    expect([await db.outbox.count(), await db.users.count()]).toEqual([0, 0]);
    expect(app().toasts.at(-1)?.message).toBe('تم تسجيل الخروج وتنظيف الجلسة المحلية');
  });

  it('removes the stored backend session when the backend cannot be told', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake);
    fake.services.local.setItem('zv_v1_customer_auth', '{"access_token":"a"}');
    fake.auth.signOut.mockResolvedValueOnce({ error: new Error('Failed to fetch') });
    const { app } = await mount(fake, 'لوحة إدارة الشركة');
    await act(() => app().requestSafeLogout());
    expect(fake.services.local.values.has('zv_v1_customer_auth')).toBe(false);
  });
});

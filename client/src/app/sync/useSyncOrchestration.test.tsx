// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { db } from '../../core/store';
import { addOutboxEntry, mount, storeSignedIn } from '../testing/appHarness';
import { fakeServices } from '../testing/fakeServices';
import type { PushResult } from '../../core/sync/pushPass';

afterEach(async () => {
  cleanup();
  await db.delete({ disableAutoOpen: false });
});
beforeEach(() => window.history.replaceState(null, '', '/'));

const pushed = (flushed: number, remaining = 0, permanentFailed = 0): PushResult => ({
  flushed,
  remaining,
  permanentFailed,
  state: remaining === 0 ? 'synced' : permanentFailed > 0 ? 'needs_attention' : 'offline_saved',
});
const toastTexts = (app: () => { toasts: { message: string }[] }) =>
  app().toasts.map((toast) => toast.message);

/** The sync the loop starts on mount must be over before a test scripts its own answers. */
async function settleFirstSync(fake: ReturnType<typeof fakeServices>) {
  await waitFor(() => expect(fake.pullCompany).toHaveBeenCalled());
  await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

describe('the push after a write', () => {
  it('sends nothing under the simulated-offline switch and shows the state as saved on the device', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    const { app } = await mount(fake, 'واجهة المندوب');
    await waitFor(() => expect(fake.pushOutbox).toHaveBeenCalled());
    fake.pushOutbox.mockClear();
    act(() => app().toggleSimulatedOffline());
    expect(toastTexts(app)).toContain('تم تفعيل وضع الاختبار دون إنترنت — تُحفظ كل الحركات محلياً');
    act(() => app().quickPush());
    expect([app().isOnline, app().syncState]).toEqual([false, 'offline_saved']);
    expect(fake.pushOutbox).not.toHaveBeenCalled();
    // Turning it off again restarts the loop, which syncs at once.
    act(() => app().toggleSimulatedOffline());
    await waitFor(() => expect(fake.pushOutbox).toHaveBeenCalledTimes(1));
    expect(toastTexts(app)).toContain('عاد الاتصال — جاري المزامنة التلقائية...');
  });
});

describe('triggerSyncNow', () => {
  it('reports the number of entries sent', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    const { app } = await mount(fake, 'واجهة المندوب');
    await settleFirstSync(fake);
    fake.pushOutbox.mockResolvedValue(pushed(3));
    await act(() => app().triggerSyncNow());
    expect(toastTexts(app)).toContain('تمت مزامنة 3 حركة معلّقة بنجاح');
    expect(fake.pullCompany).toHaveBeenLastCalledWith('company-1', {
      incremental: true,
      pruneDeleted: false,
    });
    expect(app().lastSyncedAt).not.toBeNull();
  });

  it('warns of entries needing review after a retry-all that sent nothing', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    const { app } = await mount(fake, 'واجهة المندوب');
    await settleFirstSync(fake);
    fake.pushOutbox.mockResolvedValue(pushed(0, 2, 2));
    await act(() => app().triggerSyncNow(true));
    expect(toastTexts(app)).toContain('توجد 2 حركة تحتاج مراجعة');
    expect(app().syncState).toBe('needs_attention');
    expect(fake.pushOutbox).toHaveBeenLastCalledWith(false, expect.objectContaining({ forceRetryAll: true }));
  });
});

describe('a server that gives no answer while the browser is online', () => {
  const noAnswer = { ...pushed(0, 1), reached: false };

  it('says so in the status, reports the manual sync, and clears once the server answers', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    await addOutboxEntry();
    const { app } = await mount(fake, 'واجهة المندوب');
    await settleFirstSync(fake);
    fake.pushOutbox.mockResolvedValue(noAnswer);
    fake.pullCompany.mockResolvedValue({ ok: false, error: 'TypeError: Failed to fetch' });
    await act(() => app().triggerSyncNow(true));
    expect([app().isOnline, app().serverUnreachable]).toEqual([true, true]);
    expect(toastTexts(app)).toContain(
      'تعذّر الوصول إلى الخادم — الحركات محفوظة على الجهاز وستُرسل تلقائياً فور عودة الاتصال',
    );
    const chip = screen.getByRole('button', { name: 'حالة الاتصال والمزامنة' });
    expect(chip.textContent).toContain('الخادم غير متاح');
    act(() => chip.click());
    const details = screen.getByRole('dialog', { name: 'تفاصيل المزامنة والاتصال' });
    expect(details.textContent).toContain('تعذّر الوصول إلى الخادم');
    expect(details.textContent).toContain('آخر اتصال ناجح: ');
    expect(details.textContent).not.toContain('الاتصال السحابي نشط');

    fake.pushOutbox.mockResolvedValue({ ...pushed(1), reached: true });
    fake.pullCompany.mockResolvedValue({ ok: true, changedCount: 0 });
    await act(() => app().triggerSyncNow(true));
    expect(app().serverUnreachable).toBe(false);
    expect(app().lastReachedAt).not.toBeNull();
  });

  it('does not wait for a pull once the push got no answer', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    await addOutboxEntry();
    const { app } = await mount(fake, 'واجهة المندوب');
    await settleFirstSync(fake);
    fake.pullCompany.mockClear();
    fake.pushOutbox.mockResolvedValue(noAnswer);
    await act(() => app().triggerSyncNow(true));
    expect(fake.pullCompany).not.toHaveBeenCalled();
    expect(app().serverUnreachable).toBe(true);
  });

  it('counts a pull without an answer when there was nothing to push', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    const { app } = await mount(fake, 'واجهة المندوب');
    await settleFirstSync(fake);
    fake.pullCompany.mockResolvedValue({ ok: false, error: 'TimeoutError: ENDPOINT_TIMEOUT' });
    await act(() => app().triggerSyncNow(true));
    expect(app().serverUnreachable).toBe(true);
  });

  it.each([
    ['nothing left', pushed(0), 'كل الحركات مُرسلة والبيانات محدّثة'],
    [
      'entries left that the server answered',
      { ...pushed(0, 2), reached: true },
      'بقيت 2 حركة بانتظار الإرسال — ستُعاد المحاولة تلقائياً',
    ],
  ])('reports a manual sync with %s', async (_name, result, text) => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    const { app } = await mount(fake, 'واجهة المندوب');
    await settleFirstSync(fake);
    fake.pushOutbox.mockResolvedValue(result);
    await act(() => app().triggerSyncNow(true));
    expect(toastTexts(app)).toContain(text);
  });
});

describe('the simulated-offline switch', () => {
  it('stays out of the status details until the heading is held, and in sight while on', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    const { app } = await mount(fake, 'واجهة المندوب');
    await settleFirstSync(fake);
    act(() => screen.getByRole('button', { name: 'حالة الاتصال والمزامنة' }).click());
    const details = () => screen.getByRole('dialog', { name: 'تفاصيل المزامنة والاتصال' });
    expect(within(details()).queryByRole('switch')).toBeNull();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      const heading = within(details()).getByText('الاتصال السحابي نشط');
      fireEvent.pointerDown(heading);
      act(() => {
        vi.advanceTimersByTime(600);
      });
      fireEvent.pointerUp(heading);
      act(() => {
        vi.advanceTimersByTime(2_000);
      });
      expect(within(details()).queryByRole('switch')).toBeNull();
      fireEvent.pointerDown(heading);
      act(() => {
        vi.advanceTimersByTime(1_500);
      });
    } finally {
      vi.useRealTimers();
    }
    act(() => within(details()).getByRole('switch', { name: 'وضع الاختبار دون إنترنت' }).click());
    expect(app().simulatedOffline).toBe(true);
  });
});

describe('the safe sign-out', () => {
  it('opens the guard offline with the unsent count and no sync button; the forced sign-out wipes all', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    await addOutboxEntry();
    await addOutboxEntry();
    const { app } = await mount(fake, 'واجهة المندوب');
    act(() => app().toggleSimulatedOffline());
    fake.pushOutbox.mockClear();
    await act(() => app().requestSafeLogout());
    expect(fake.pushOutbox).not.toHaveBeenCalled();
    const dialog = screen.getByRole('dialog', { name: 'حركات بانتظار الإرسال' });
    expect(dialog.textContent).toContain('توجد 2 حركة / فاتورة');
    expect(dialog.textContent).toContain('الجهاز غير متصل بالإنترنت حالياً');
    expect(screen.queryByRole('button', { name: 'مزامنة الآن' })).toBeNull();
    act(() => screen.getByRole('button', { name: 'تسجيل الخروج دون مزامنة' }).click());
    await screen.findByRole('heading', { name: 'تسجيل الدخول' });
    expect([await db.outbox.count(), await db.users.count()]).toEqual([0, 0]);
  });

  it('signs out once a manual sync from the open guard empties the outbox', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    await addOutboxEntry();
    const { app } = await mount(fake, 'واجهة المندوب');
    fake.pushOutbox.mockResolvedValue(pushed(0, 1));
    await act(() => app().requestSafeLogout());
    expect(app().logoutGuardState.open).toBe(true);
    fake.pushOutbox.mockImplementation(async () => {
      await db.outbox.clear();
      return pushed(1);
    });
    act(() => screen.getByRole('button', { name: 'مزامنة الآن' }).click());
    await screen.findByRole('heading', { name: 'تسجيل الدخول' });
    expect(toastTexts(app)).toContain('تمت مزامنة جميع الحركات المعلّقة وتسجيل الخروج بأمان');
  });

  it('keeps all local data when a sign-out without purging leaves entries', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    await addOutboxEntry();
    await mount(fake, 'واجهة المندوب');
    const { signOutDevice } = await import('../session/signOut');
    await signOutDevice(fake.services, false);
    expect([await db.outbox.count(), await db.users.count(), await db.companies.count()]).toEqual([1, 1, 1]);
  });
});

describe('the emergency copy', () => {
  it('delivers the file and reports its name and count', async () => {
    const fake = fakeServices();
    const download = vi.fn(() => true);
    fake.services.snapshotDelivery = { download };
    await storeSignedIn(fake, 'driver');
    await addOutboxEntry();
    const { app } = await mount(fake, 'واجهة المندوب');
    const answer = await act(() => app().exportEmergencySnapshot());
    expect(answer).toMatchObject({ ok: true, count: 1 });
    expect(answer.filename).toMatch(/^zv-emergency-\d{4}-\d{2}-\d{2}-\d{5}\.json$/);
    expect(download).toHaveBeenCalledWith(expect.any(Blob), answer.filename);
    expect(toastTexts(app)).toContain('تم حفظ نسخة الطوارئ (JSON) على الجهاز بنجاح');
  });
});

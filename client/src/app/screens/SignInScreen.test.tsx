// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { companyFromRow, customerFromRow, db, userFromRow } from '../../core/store';
import { fakeServices, loginAnswer, type LoginAccount } from '../testing/fakeServices';
import { Root } from '../Root';
import { LAST_COMPANY_KEY, LAST_USER_KEY, SESSION_USER_KEY } from '../session/storageKeys';

const DRIVER: LoginAccount = { id: 'd1', username: 'driver1a', password: 'pw-d1', fullName: 'سامر الحلبي' };
const MANAGER: LoginAccount = {
  id: 'm1',
  username: 'manager1',
  password: 'pw-m1',
  role: 'manager',
  fullName: 'رنا الأحمد',
};
const OTHER_COMPANY_DRIVER: LoginAccount = {
  id: 'd9',
  username: 'driver9',
  password: 'pw-d9',
  fullName: 'وسيم',
  companyId: 'company-2',
  companyName: 'شركة الجبل',
};

beforeEach(() => {
  localStorage.clear();
  window.history.replaceState(null, '', '/');
});
afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  setOnline(true);
  await db.delete({ disableAutoOpen: false });
});

function setOnline(online: boolean) {
  Object.defineProperty(navigator, 'onLine', { value: online, configurable: true });
  window.dispatchEvent(new Event(online ? 'online' : 'offline'));
}

async function renderSignIn(fake = fakeServices([DRIVER, MANAGER, OTHER_COMPANY_DRIVER])) {
  render(<Root services={fake.services} />);
  await screen.findByRole('heading', { name: 'تسجيل الدخول' });
  return fake;
}

const identifierField = () => screen.getByLabelText<HTMLInputElement>('رقم الهاتف أو اسم المستخدم');
const passwordField = () => screen.getByLabelText<HTMLInputElement>('كلمة المرور');

async function submit(identifier: string, password: string) {
  fireEvent.change(identifierField(), { target: { value: identifier } });
  fireEvent.change(passwordField(), { target: { value: password } });
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name: 'تسجيل الدخول' }));
    await Promise.resolve();
  });
}

async function signOut() {
  // A driver signs out from the device section of the cash box.
  await screen.findByRole('heading', { name: /واجهة المندوب|لوحة إدارة الشركة/ });
  const cashbox = screen.queryByRole('button', { name: 'الصندوق' });
  if (cashbox) fireEvent.click(cashbox);
  // A manager on a narrow screen signs out from the header's menu.
  const menu = screen.queryByRole('button', { name: 'القائمة' });
  if (menu) fireEvent.click(menu);
  fireEvent.click(await screen.findByRole('button', { name: 'تسجيل الخروج' }));
  await screen.findByRole('heading', { name: 'تسجيل الدخول' });
}

/** The device as the previous account left it: its company, a customer and a pull cursor. */
async function previousAccountData(fake: ReturnType<typeof fakeServices>, pendingEntries: number) {
  await db.companies.put(companyFromRow({ id: 'company-1', name: 'شركة النور' }));
  await db.users.put(
    userFromRow({ id: 'd1', company_id: 'company-1', role: 'driver', username: 'driver1a' }),
  );
  await db.customers.put(customerFromRow({ id: 'c1', company_id: 'company-1', name: 'بقالة السلام' }));
  await db.meta.bulkPut([
    { key: 'last_pulled_at_company-1:customers', value: '2025-02-01T00:00:00Z' },
    { key: 'zv_device_setting', value: 'kept' },
  ]);
  for (let index = 0; index < pendingEntries; index += 1) {
    await db.outbox.put({
      id: `o${index}`,
      companyId: 'company-1',
      actorUserId: 'd1',
      entityType: 'invoice',
      entityId: `i${index}`,
      payloadJson: '{}',
      createdAt: '2025-03-01T08:00:00.000Z',
      attempts: 0,
      nextRetryAt: 0,
      permanentFailure: false,
    });
  }
  fake.services.local.setItem(LAST_USER_KEY, 'd1');
  fake.services.local.setItem(LAST_COMPANY_KEY, 'company-1');
}

describe('the sign-in form', () => {
  it.each([
    ['', 'x', 'يرجى إدخال رقم الهاتف أو اسم المستخدم.'],
    ['   ', 'x', 'يرجى إدخال رقم الهاتف أو اسم المستخدم.'],
    ['driver1a', '', 'يرجى إدخال كلمة المرور.'],
  ])('refuses %j / %j with the right message', async (identifier, password, message) => {
    const fake = await renderSignIn();
    await submit(identifier, password);
    expect(screen.getByRole('alert').textContent).toBe(message);
    expect(fake.callEdgeFunction).not.toHaveBeenCalled();
  });

  it('says the internet is needed while offline', async () => {
    const fake = await renderSignIn();
    act(() => setOnline(false));
    expect(screen.getByText('يلزم اتصال بالإنترنت لتسجيل الدخول')).toBeTruthy();
    await submit('driver1a', 'pw-d1');
    expect(screen.getByRole('alert').textContent).toBe('يلزم توفر اتصال بالإنترنت لتسجيل الدخول.');
    expect(fake.callEdgeFunction).not.toHaveBeenCalled();
  });

  it('shows the server’s message for a wrong password and clears it on typing', async () => {
    await renderSignIn();
    await submit('driver1a', 'nope');
    expect((await screen.findByRole('alert')).textContent).toBe('كلمة المرور غير صحيحة');
    fireEvent.change(passwordField(), { target: { value: 'nop' } });
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('sends the sign-in request of this client, anonymously', async () => {
    const fake = await renderSignIn();
    await submit('  driver1a ', 'pw-d1');
    await screen.findByRole('heading', { name: 'واجهة المندوب' });
    expect(fake.callEdgeFunction).toHaveBeenCalledWith(
      'auth-login',
      {
        identifier: 'driver1a',
        password: 'pw-d1',
        portal: 'customer',
        device_fingerprint: 'zv-customer-test-device',
        platform: 'windows_web',
        app_version: '1.0.0',
      },
      { accessToken: null },
    );
  });

  it('toggles the password between hidden and shown', async () => {
    await renderSignIn();
    expect(passwordField().type).toBe('password');
    fireEvent.click(screen.getByRole('button', { name: 'إظهار كلمة المرور' }));
    expect(passwordField().type).toBe('text');
    fireEvent.click(screen.getByRole('button', { name: 'إخفاء كلمة المرور' }));
    expect(passwordField().type).toBe('password');
  });

  it('ignores a second submit while the first runs', async () => {
    const fake = await renderSignIn();
    let answer: (value: unknown) => void = () => undefined;
    fake.callEdgeFunction.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)) as never);
    await submit('driver1a', 'pw-d1');
    expect(screen.getByRole('button', { name: 'جاري التحقق...' })).toBeTruthy();
    fireEvent.submit(passwordField().form as HTMLFormElement);
    expect(fake.callEdgeFunction).toHaveBeenCalledTimes(1);
    await act(async () => {
      answer(loginAnswer(DRIVER));
      await Promise.resolve();
    });
    await screen.findByRole('heading', { name: 'واجهة المندوب' });
  });
});

describe('signing in', () => {
  it.each([
    [DRIVER, 'واجهة المندوب'],
    [MANAGER, 'لوحة إدارة الشركة'],
  ])('lands $username in the workspace of the role', async (account, title) => {
    const fake = await renderSignIn();
    await submit(account.username, account.password);
    await screen.findByRole('heading', { name: title });
    expect(fake.auth.setSession).toHaveBeenCalledWith({
      access_token: `access-${account.id}`,
      refresh_token: `refresh-${account.id}`,
    });
    expect(fake.services.local.values.get(SESSION_USER_KEY)).toBe(account.id);
    expect(fake.services.local.values.get(LAST_USER_KEY)).toBe(account.id);
    expect(fake.services.local.values.get(LAST_COMPANY_KEY)).toBe('company-1');
    expect(await db.savedAccounts.get(account.id)).toEqual({
      userId: account.id,
      username: account.username,
      fullName: account.fullName,
      role: account.role ?? 'driver',
      companyId: 'company-1',
      companyName: 'شركة النور',
      lastUsedAt: '2025-03-01T09:00:00.000Z',
    });
    expect(fake.pullCompany).toHaveBeenCalledWith('company-1', { incremental: false, pruneDeleted: true });
  });

  it('refuses a second account while one change of the first is unsent, with the count', async () => {
    const fake = fakeServices([DRIVER, OTHER_COMPANY_DRIVER]);
    await previousAccountData(fake, 1);
    await renderSignIn(fake);
    await submit('driver9', 'pw-d9');
    expect((await screen.findByRole('alert')).textContent).toBe(
      'توجد 1 حركة غير مزامنة للحساب السابق على هذا الجهاز. يرجى الدخول بالحساب السابق ومزامنتها أو حفظ نسخة طوارئ قبل تبديل الحساب.',
    );
    expect(fake.auth.setSession).not.toHaveBeenCalled();
    expect(await db.customers.count()).toBe(1);
    expect(fake.services.local.values.get(SESSION_USER_KEY)).toBeUndefined();
  });

  it('refuses another user of the same company too', async () => {
    const fake = fakeServices([DRIVER, MANAGER]);
    await previousAccountData(fake, 2);
    await renderSignIn(fake);
    await submit('manager1', 'pw-m1');
    expect((await screen.findByRole('alert')).textContent).toContain('توجد 2 حركة غير مزامنة');
  });

  it('wipes the previous company’s data before storing the new account’s', async () => {
    const fake = fakeServices([DRIVER, OTHER_COMPANY_DRIVER]);
    await previousAccountData(fake, 0);
    await renderSignIn(fake);
    await submit('driver9', 'pw-d9');
    await screen.findByRole('heading', { name: 'واجهة المندوب' });
    expect((await db.companies.toArray()).map((company) => company.id)).toEqual(['company-2']);
    expect((await db.users.toArray()).map((user) => user.id)).toEqual(['d9']);
    expect(await db.customers.count()).toBe(0);
    expect((await db.meta.toArray()).map((entry) => entry.key)).toEqual(['zv_device_setting']);
  });

  it('keeps the local data of the same account and still clears its pull cursors', async () => {
    const fake = fakeServices([DRIVER]);
    await previousAccountData(fake, 1);
    await db.meta.put({ key: 'last_pulled_at_company-2:customers', value: 'x' });
    await renderSignIn(fake);
    await submit('driver1a', 'pw-d1');
    await screen.findByRole('heading', { name: 'واجهة المندوب' });
    expect(await db.customers.count()).toBe(1);
    expect(await db.outbox.count()).toBe(1);
    expect((await db.meta.toArray()).map((entry) => entry.key).sort()).toEqual([
      'last_pulled_at_company-2:customers',
      'zv_device_setting',
    ]);
  });

  it('reports a session the backend client would not install', async () => {
    const fake = await renderSignIn();
    fake.auth.setSession.mockResolvedValueOnce({ error: new Error('bad token') });
    await submit('driver1a', 'pw-d1');
    expect((await screen.findByRole('alert')).textContent).toBe(
      'تعذر تفعيل جلسة الدخول. يرجى المحاولة مجدداً.',
    );
  });

  it('says that nothing answered instead of blaming the password', async () => {
    const fake = await renderSignIn();
    fake.callEdgeFunction.mockResolvedValueOnce({
      ok: false,
      status: 0,
      error: { code: 'NETWORK_ERROR', message: 'تعذر الاتصال بالخادم — تحقق من اتصال الإنترنت وحاول مجدداً.' },
    });
    await submit('driver1a', 'pw-d1');
    expect((await screen.findByRole('alert')).textContent).toBe(
      'تعذر الاتصال بالخادم — تحقق من اتصال الإنترنت وحاول مجدداً.',
    );
  });

  it('falls back to the invalid-credentials text when the server gives no message', async () => {
    const fake = await renderSignIn();
    fake.callEdgeFunction.mockResolvedValueOnce({ ok: true, status: 200, data: { ok: true } });
    await submit('driver1a', 'pw-d1');
    expect((await screen.findByRole('alert')).textContent).toBe(
      'بيانات الدخول غير صحيحة، يرجى التأكد والمحاولة مجدداً.',
    );
  });

  it('waits at most 3.5 s for a slow first pull', async () => {
    const fake = await renderSignIn();
    fake.pullCompany.mockImplementationOnce(() => new Promise(() => undefined));
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await submit('driver1a', 'pw-d1');
    // The wait starts once the pull has begun.
    while (fake.pullCompany.mock.calls.length === 0) await new Promise((resolve) => setImmediate(resolve));
    await act(() => vi.advanceTimersByTimeAsync(3_499));
    expect(fake.services.local.values.get(SESSION_USER_KEY)).toBeUndefined();
    expect(screen.getByRole('button', { name: 'جاري التحقق...' })).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(fake.services.local.values.get(SESSION_USER_KEY)).toBe('d1');
  });
});

describe('saved accounts', () => {
  it('offers the last accounts as chips that fill the form, and removes them in edit mode', async () => {
    const fake = await renderSignIn();
    await submit('driver1a', 'pw-d1');
    await signOut();
    await submit('manager1', 'pw-m1');
    await signOut();

    const chips = await screen.findAllByRole('button', { pressed: false });
    expect(chips.map((chip) => chip.textContent)).toEqual(['رنا الأحمد', 'سامر الحلبي']);
    fireEvent.click(screen.getByRole('button', { name: 'سامر الحلبي' }));
    expect(identifierField().value).toBe('driver1a');
    expect(document.activeElement).toBe(passwordField());
    expect(screen.getByRole('button', { name: 'سامر الحلبي' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.change(identifierField(), { target: { value: 'DRIVER1A ' } });
    expect(screen.getByRole('button', { name: 'سامر الحلبي' }).getAttribute('aria-pressed')).toBe('true');

    fireEvent.change(passwordField(), { target: { value: 'typed' } });
    fireEvent.click(screen.getByRole('button', { name: 'تعديل' }));
    fireEvent.click(screen.getByRole('button', { name: 'إزالة حساب سامر الحلبي' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'سامر الحلبي' })).toBeNull());
    expect(identifierField().value).toBe('');
    expect(passwordField().value).toBe('');
    expect(screen.getByText('تمت إزالة الاختصار المحفوظ لحساب «سامر الحلبي»')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'إزالة حساب رنا الأحمد' }));
    await waitFor(() => expect(screen.queryByText('حسابات محفوظة')).toBeNull());
    expect(await db.savedAccounts.count()).toBe(0);
    expect(fake.services.local.values.get(LAST_USER_KEY)).toBe('m1');
  });
});

// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { companyFromRow, db, userFromRow } from '../core/store';
import { fakeServices } from './testing/fakeServices';
import { BOOT_SPLASH_ID } from './bootSplash';
import { Root } from './Root';
import { DRIVING_MODE_KEY, SESSION_USER_KEY } from './session/storageKeys';

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = '';
  document.body.innerHTML = `<div id="${BOOT_SPLASH_ID}" aria-hidden="true"></div>`;
  window.history.replaceState(null, '', '/');
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  await db.delete({ disableAutoOpen: false });
});

function renderRoot(fake = fakeServices()) {
  const mount = document.createElement('div');
  document.body.append(mount);
  render(<Root services={fake.services} />, { container: mount });
  return fake;
}

async function storeAccount(role: string, overrides: Record<string, unknown> = {}, withCompany = true) {
  await db.users.put(
    userFromRow({
      id: 'u1',
      company_id: 'company-1',
      role,
      full_name: 'سامر الحلبي',
      username: 'samer',
      ...overrides,
    }),
  );
  if (withCompany) await db.companies.put(companyFromRow({ id: 'company-1', name: 'شركة النور' }));
}

/** A device where this user's session was left stored. */
function signedInAs(fake: ReturnType<typeof fakeServices>, id = 'u1') {
  fake.services.local.setItem(SESSION_USER_KEY, id);
  return fake;
}

const signInHeading = () => screen.findByRole('heading', { name: 'تسجيل الدخول' });

describe('start-up', () => {
  it('opens the database, seeds the map packs and then lifts the splash', async () => {
    renderRoot();
    await signInHeading();
    expect(await db.mapPacks.count()).toBe(3);
    expect(document.getElementById(BOOT_SPLASH_ID)?.classList.contains('zv-splash-hide')).toBe(true);
    await waitFor(() => expect(document.getElementById(BOOT_SPLASH_ID)).toBeNull());
  });

  it('starts from the stored theme and remembers a toggle', async () => {
    localStorage.setItem('zv_theme', 'dark');
    renderRoot();
    const toggle = await screen.findByRole('button', { name: 'التبديل للوضع النهاري' });
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    fireEvent.click(toggle);
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    expect(localStorage.getItem('zv_theme')).toBe('light');
  });

  it('asks for persistent storage', async () => {
    const fake = renderRoot();
    await signInHeading();
    expect(fake.services.requestPersistentStorage).toHaveBeenCalledTimes(1);
  });
});

describe('session restore', () => {
  it('leads a stored id without a local user record to the sign-in screen and forgets the id', async () => {
    const fake = renderRoot(signedInAs(fakeServices(), 'missing'));
    await signInHeading();
    expect(fake.services.local.getItem(SESSION_USER_KEY)).toBeNull();
  });

  it.each(['sub_admin', 'super_admin'])('leads a restored %s to the sign-in screen', async (role) => {
    await storeAccount(role);
    const fake = renderRoot(signedInAs(fakeServices()));
    await signInHeading();
    // Without a backend session the administrator's stored id goes too.
    await waitFor(() => expect(fake.services.local.getItem(SESSION_USER_KEY)).toBeNull());
  });

  it.each([
    ['driver', 'واجهة المندوب', () => screen.getByText('سامر الحلبي · شركة النور')],
    [
      'manager',
      'لوحة إدارة الشركة',
      () => {
        // The manager's name and company stand in the header's menu on a narrow screen.
        act(() => screen.getByRole('button', { name: 'القائمة' }).click());
        return screen.getByRole('menu', { name: 'القائمة' }).textContent;
      },
    ],
  ])('opens the %s workspace from local data, without the network', async (role, title, identity) => {
    await storeAccount(role);
    const fake = signedInAs(fakeServices());
    renderRoot(fake);
    await screen.findByRole('heading', { name: title });
    const shown = identity();
    expect(typeof shown === 'string' ? shown : shown.textContent).toMatch(/سامر الحلبي.*شركة النور/);
    expect(fake.callEdgeFunction).not.toHaveBeenCalled();
  });

  it('catches up with an incremental pull in the background when a session exists', async () => {
    await storeAccount('driver');
    const fake = signedInAs(fakeServices());
    await fake.services.auth.setSession({ access_token: 'a', refresh_token: 'r' });
    renderRoot(fake);
    await screen.findByRole('heading', { name: 'واجهة المندوب' });
    await waitFor(() => expect(fake.pullCompany).toHaveBeenCalledWith('company-1', { incremental: true }));
  });

  it('shows the disabled-account screen for an inactive user', async () => {
    await storeAccount('driver', { is_active: false });
    renderRoot(signedInAs(fakeServices()));
    await screen.findByRole('heading', { name: 'تم إيقاف هذا الحساب' });
    expect(screen.getByText('سامر الحلبي · شركة النور')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'تسجيل الخروج' })).toBeTruthy();
  });

  it('waits 6 s for a missing company before saying so', async () => {
    await storeAccount('driver', {}, false);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'], shouldAdvanceTime: true });
    renderRoot(signedInAs(fakeServices()));
    await screen.findByText('جاري تحميل بيانات الشركة...');
    await act(() => vi.advanceTimersByTimeAsync(6_000));
    expect(screen.getByRole('heading', { name: 'تعذّر تحميل بيانات الشركة' })).toBeTruthy();
    expect(screen.getByText('تحقق من الاتصال واضغط على إعادة المحاولة لتحديث بيانات الحساب.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'إعادة المحاولة' })).toBeTruthy();
  });
});

describe('routing', () => {
  it('shows the in-app not-found screen for an administration address even when signed in', async () => {
    await storeAccount('manager');
    window.history.replaceState(null, '', '/Portal-Admin/x');
    renderRoot(signedInAs(fakeServices()));
    await screen.findByRole('heading', { name: 'الصفحة غير موجودة' });
    expect(screen.getByText('الرابط الذي تحاول فتحه غير متاح في تطبيق الزبائن.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'العودة إلى Zelvora' }));
    await screen.findByRole('heading', { name: 'لوحة إدارة الشركة' });
    expect(window.location.pathname).toBe('/');
  });

  it('follows the back button to an administration address', async () => {
    await storeAccount('driver');
    renderRoot(signedInAs(fakeServices()));
    await screen.findByRole('heading', { name: 'واجهة المندوب' });
    act(() => {
      window.history.pushState(null, '', '/portal-administrator');
      window.dispatchEvent(new PopStateEvent('popstate'));
    });
    expect(screen.getByRole('heading', { name: 'الصفحة غير موجودة' })).toBeTruthy();
  });

  it('opens the driver workspace for a manager in driving mode', async () => {
    await storeAccount('manager');
    const fake = signedInAs(fakeServices());
    fake.services.session.setItem(DRIVING_MODE_KEY, 'true');
    renderRoot(fake);
    await screen.findByRole('heading', { name: 'واجهة المندوب' });
  });
});

// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  db,
  invoiceFromRow,
  notificationFromRow,
  productFromRow,
  userFromRow,
  type Invoice,
} from '../../core/store';
import { mount, storeSignedIn } from '../../app/testing/appHarness';
import { fakeServices } from '../../app/testing/fakeServices';
import { MANAGER_WORKSPACE_TITLE } from './ManagerShell';

afterEach(async () => {
  cleanup();
  window.localStorage.clear();
  await db.delete({ disableAutoOpen: false });
});
beforeEach(() => window.history.replaceState(null, '', '/'));

function invoice(overrides: Record<string, unknown> = {}): Invoice {
  return {
    ...invoiceFromRow({
      id: 'inv1',
      invoice_number: 1001,
      company_id: 'company-1',
      driver_id: 'd1',
      driver_name_snapshot: 'سامر',
      customer_id: 'c1',
      customer_name_snapshot: 'بقالية الأمل',
      currency: 'SYP',
      net_total_minor: 10_000,
      paid_minor: 5_000,
      total_balance_before_pay_minor: 30_000,
      new_balance_due_minor: 25_000,
      business_date: '2025-03-01',
      created_at: '2025-03-01T08:00:00.000Z',
      ...overrides,
    }),
  };
}

async function signedInManager() {
  const fake = fakeServices();
  await storeSignedIn(fake, 'manager');
  const mounted = await mount(fake, MANAGER_WORKSPACE_TITLE);
  // The first reads of the data set are done once the home workspace shows.
  await screen.findByRole('heading', { name: /تجهيز|شركة النور/ });
  return mounted;
}

const press = (key: string, init: KeyboardEventInit = {}, target: Element = document.body) =>
  act(() => {
    fireEvent.keyDown(target, { key, ...init });
  });
const commandBar = () => screen.queryByRole('dialog', { name: 'البحث السريع والأوامر' });
const bottomBar = () => screen.getByRole('navigation', { name: 'أقسام لوحة الإدارة' });

describe('the command bar’s keys', () => {
  it('toggles with Ctrl+K and Cmd+K, and opens on "/" outside typing', async () => {
    await signedInManager();
    press('k', { ctrlKey: true });
    expect(commandBar()).not.toBeNull();
    press('k', { ctrlKey: true });
    await waitFor(() => expect(commandBar()).toBeNull());
    press('K', { metaKey: true });
    expect(commandBar()).not.toBeNull();
    press('Escape');
    await waitFor(() => expect(commandBar()).toBeNull());
    press('/');
    expect(commandBar()).not.toBeNull();
  });

  it('leaves "/" typed in the invoice search to the search', async () => {
    await db.invoices.put(invoice());
    await signedInManager();
    fireEvent.click(within(bottomBar()).getByRole('button', { name: 'المالية' }));
    fireEvent.click(screen.getByRole('tab', { name: 'سجل الفواتير' }));
    const search = screen.getByRole('searchbox', {
      name: 'ابحث برقم الفاتورة، الزبون، المنطقة أو المندوب...',
    });
    search.focus();
    press('/', {}, search);
    expect(commandBar()).toBeNull();
  });

  it('moves the highlight with wrapping, jumps with Home and End, and runs the item with Enter', async () => {
    await db.products.put(
      productFromRow({ id: 'p1', company_id: 'company-1', name: 'زيت زيتون', is_active: true }),
    );
    await signedInManager();
    press('k', { ctrlKey: true });
    const box = screen.getByRole('combobox');
    const selected = () => screen.getByRole('option', { selected: true }).textContent ?? '';
    expect(selected()).toContain('تحديث سعر الصرف');
    press('ArrowUp', {}, box);
    expect(selected()).toContain('زيت زيتون');
    press('ArrowDown', {}, box);
    expect(selected()).toContain('تحديث سعر الصرف');
    press('End', {}, box);
    expect(selected()).toContain('زيت زيتون');
    press('Home', {}, box);
    expect(selected()).toContain('تحديث سعر الصرف');

    fireEvent.change(box, { target: { value: 'زيت' } });
    expect(selected()).toContain('زيت زيتون');
    press('Enter', {}, box);
    await waitFor(() => expect(commandBar()).toBeNull());
    // The product opens the catalogue searched by its name.
    expect(
      screen.getByRole<HTMLInputElement>('searchbox', { name: 'ابحث باسم المادة أو الرمز...' }).value,
    ).toBe('زيت زيتون');
  });

  it('says so when nothing matches', async () => {
    await signedInManager();
    press('k', { ctrlKey: true });
    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'لا شيء بهذا الاسم إطلاقاً' } });
    expect(within(commandBar()!).getByRole('status').textContent).toContain('لا توجد نتائج مطابقة لبحثك');
  });
});

describe('back navigation', () => {
  it('closes the topmost layer first, then returns home, and keeps the workspace while a layer closes', async () => {
    await signedInManager();
    fireEvent.click(within(bottomBar()).getByRole('button', { name: 'المواد' }));
    expect(window.history.state).toEqual({ zvManagerWorkspace: 'catalog' });
    press('k', { ctrlKey: true });
    fireEvent.click(screen.getByRole('button', { name: /^الإشعارات/ }));

    const back = () =>
      act(() => {
        window.dispatchEvent(new PopStateEvent('popstate', { state: null }));
      });
    const panel = () => screen.queryByRole('region', { name: /^الإشعارات/ });
    back();
    await waitFor(() => expect(commandBar()).toBeNull());
    expect(panel()).not.toBeNull();
    back();
    await waitFor(() => expect(panel()).toBeNull());
    expect(screen.getByRole('heading', { name: /المواد والأسعار والمستودع/ })).toBeTruthy();
    expect(window.history.state).toEqual({ zvManagerWorkspace: 'catalog' });
    back();
    await screen.findByRole('heading', { name: /تجهيز/ });
    expect(window.history.state).toEqual({ zvManagerWorkspace: 'home' });
  });

  it('closes the rate dialog and stays in the workspace', async () => {
    await signedInManager();
    fireEvent.click(within(bottomBar()).getByRole('button', { name: 'المالية' }));
    fireEvent.click(screen.getByRole('button', { name: /^سعر الصرف:/ }));
    screen.getByRole('dialog', { name: 'تحديث سعر الصرف المعتمد' });
    act(() => {
      window.dispatchEvent(new PopStateEvent('popstate', { state: null }));
    });
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'تحديث سعر الصرف المعتمد' })).toBeNull());
    expect(screen.getByRole('tab', { name: 'سجل الفواتير' })).toBeTruthy();
  });
});

describe('notifications', () => {
  it('mark one read and open the invoice log with the filter of an invoice not yet stored', async () => {
    await db.notifications.bulkPut([
      notificationFromRow({
        id: 'n1',
        company_id: 'company-1',
        kind: 'invoice_voided',
        title: 'إلغاء الفاتورة #1042',
        body: 'خطأ',
        entity_type: 'invoice',
        entity_id: 'later',
        created_at: '2025-03-01T08:00:00.000Z',
      }),
      notificationFromRow({
        id: 'n2',
        company_id: 'company-1',
        recipient_user_id: 'someone-else',
        title: 'ليست لك',
        created_at: '2025-03-01T09:00:00.000Z',
      }),
    ]);
    await db.invoices.bulkPut([invoice(), invoice({ id: 'v1', invoice_number: 1002, status: 'voided' })]);
    await signedInManager();
    fireEvent.click(screen.getByRole('button', { name: 'الإشعارات (1)' }));
    const panel = screen.getByRole('region', { name: 'الإشعارات (1 جديد)' });
    expect(panel.textContent).not.toContain('ليست لك');
    fireEvent.click(within(panel).getByRole('button', { name: /إلغاء الفاتورة/ }));
    await waitFor(async () => expect((await db.notifications.get('n1'))?.isRead).toBe(true));
    expect(screen.queryByRole('region', { name: /^الإشعارات/ })).toBeNull();
    const voided = screen.getByRole('radio', { name: 'ملغاة' });
    expect(voided.getAttribute('aria-checked')).toBe('true');
    const rows = within(screen.getByRole('list', { name: 'الفواتير' })).getAllByRole('listitem');
    expect(rows.map((row) => row.textContent)).toEqual([expect.stringContaining('#1002')]);
  });
});

describe('the first-run checklist', () => {
  it('counts the steps done and is skipped for this company only', async () => {
    await db.users.put(userFromRow({ id: 'd1', company_id: 'company-1', role: 'driver', full_name: 'سامر' }));
    await db.products.put(
      productFromRow({ id: 'p1', company_id: 'company-1', name: 'زيت', is_active: true }),
    );
    await signedInManager();
    expect(screen.getByTestId('checklist-progress').textContent?.replace(/\s+/g, ' ')).toContain('2 / 4');
    const done = (title: string) => screen.getByRole('listitem', { name: title }).getAttribute('data-done');
    expect(
      [
        '1. اعتماد سعر الصرف',
        '2. إضافة المواد',
        '3. إنشاء حساب مندوب',
        '4. تثبيت المحلات وجدولة خط السير',
      ].map(done),
    ).toEqual(['false', 'true', 'true', 'false']);
    fireEvent.click(screen.getByRole('button', { name: 'تخطي وعرض لوحة المتابعة' }));
    await screen.findByRole('heading', { name: 'شركة النور' });
    expect(window.localStorage.getItem('zv_day1_dismissed_company-1')).toBe('1');
    expect(window.localStorage.getItem('zv_day1_dismissed_company-2')).toBeNull();
  });
});

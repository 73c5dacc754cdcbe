// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { customerFromRow, db, invoiceFromRow, type Invoice, type SyncState } from '../../../core/store';
import { mount, storeSignedIn } from '../../../app/testing/appHarness';
import { fakeServices } from '../../../app/testing/fakeServices';
import type { FakeServices } from '../../../app/testing/appHarness';
import { SUPPORT_VIEW_KEY } from '../../../app/session/storageKeys';
import { READ_ONLY_MESSAGE } from '../../../app/session/supportView';
import { MANAGER_WORKSPACE_TITLE } from '../ManagerShell';
import { correctionTexts } from './invoiceRules';

afterEach(async () => {
  cleanup();
  window.localStorage.clear();
  await db.delete({ disableAutoOpen: false });
});
beforeEach(() => window.history.replaceState(null, '', '/'));

function invoice(syncState: SyncState = 'synced', overrides: Record<string, unknown> = {}): Invoice {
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
      gross_sales_minor: 10_000,
      net_total_minor: 10_000,
      previous_balance_minor: 20_000,
      total_balance_before_pay_minor: 30_000,
      paid_minor: 5_000,
      new_balance_due_minor: 25_000,
      business_date: '2025-03-01',
      created_at: '2025-03-01T08:00:00.000Z',
      ...overrides,
    }),
    syncState,
  };
}

interface Setup {
  syncState?: SyncState;
  readOnly?: boolean;
  /** The procedures' answer; a success without it. */
  refusal?: { code: string; message: string };
}

async function openInvoice({ syncState = 'synced', readOnly = false, refusal }: Setup = {}) {
  const fake: FakeServices = fakeServices();
  await storeSignedIn(fake, 'manager');
  await db.invoices.put(invoice(syncState));
  await db.customers.put(
    customerFromRow({ id: 'c1', company_id: 'company-1', name: 'بقالية الأمل', balance_minor: 20_000 }),
  );
  if (readOnly) {
    fake.services.session.setItem(
      SUPPORT_VIEW_KEY,
      JSON.stringify({ active: true, sessionId: 's', targetUserId: 'u1', readOnly: true }),
    );
  }
  for (const name of ['rpc_manager_amend_invoice', 'rpc_manager_void_invoice']) {
    fake.backend.onRpc(name, () =>
      Promise.resolve(refusal ? { data: null, error: refusal } : { data: { ok: true }, error: null }),
    );
  }
  const { app } = await mount(fake, MANAGER_WORKSPACE_TITLE);
  await screen.findByRole('heading', { name: 'شركة النور' });
  const bottomBar = screen.getByRole('navigation', { name: 'أقسام لوحة الإدارة' });
  fireEvent.click(within(bottomBar).getByRole('button', { name: 'المالية' }));
  fireEvent.click(screen.getByRole('tab', { name: 'سجل الفواتير' }));
  fireEvent.click(
    within(screen.getByRole('list', { name: 'الفواتير' })).getByRole('button', { name: /#1001/ }),
  );
  const detail = await screen.findByRole('dialog', { name: /^تفاصيل فاتورة/ });
  return { fake, app, detail };
}

function amendDialog(detail: HTMLElement) {
  fireEvent.click(within(detail).getByRole('button', { name: 'تعديل' }));
  return screen.getByRole('dialog', { name: /^تعديل فاتورة/ });
}

function fillAmend(dialog: HTMLElement, paid: string, reason: string) {
  fireEvent.change(within(dialog).getByLabelText('الدفعة الجديدة (ل.س)'), { target: { value: paid } });
  fireEvent.change(within(dialog).getByLabelText(/^سبب التعديل/), { target: { value: reason } });
}

describe('correcting an invoice', () => {
  it.each([
    ['offline', 'synced', true, correctionTexts.offlineNotice, correctionTexts.offlineTip],
    ['not yet synced', 'offline_saved', false, correctionTexts.notSyncedNotice, correctionTexts.notSyncedTip],
  ] as const)('is not offered %s', async (_, syncState, offline, notice, tooltip) => {
    const { app, detail } = await openInvoice({ syncState });
    if (offline) act(() => app().toggleSimulatedOffline());
    await waitFor(() =>
      expect(within(detail).getByRole('button', { name: 'تعديل' })).toHaveProperty('disabled', true),
    );
    for (const name of ['تعديل', 'إلغاء الفاتورة']) {
      expect(within(detail).getByRole('button', { name }).getAttribute('title')).toBe(tooltip);
    }
    expect(within(detail).getByText(notice)).toBeTruthy();
  });

  it('previews the balances and sends the amendment, then closes', async () => {
    const { fake, detail } = await openInvoice();
    const dialog = amendDialog(detail);
    fillAmend(dialog, '8000', ' وصل إضافي ');
    expect(within(dialog).getByTestId('amend-customer-balance').textContent?.replace(/\s+/g, ' ')).toBe(
      '20,000 ل.س ← 17,000 ل.س',
    );
    fireEvent.click(within(dialog).getByRole('button', { name: 'اعتماد التعديل' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: /^تعديل فاتورة/ })).toBeNull());
    expect(fake.backend.calls).toEqual([
      {
        name: 'rpc_manager_amend_invoice',
        args: {
          p_company_id: 'company-1',
          p_invoice_id: 'inv1',
          p_new_paid_minor: 8000,
          p_notes: '',
          p_reason: 'وصل إضافي',
        },
      },
    ]);
    await screen.findByText('تم تعديل الفاتورة وتوثيق التعديل في سجل التدقيق');
  });

  it.each([
    ['an empty payment', '', 'سبب واضح'],
    ['a payment in words', 'كثير', 'سبب واضح'],
    ['a short reason', '0', 'ab'],
  ])('keeps the confirmation off with %s', async (_, paid, reason) => {
    const { detail } = await openInvoice();
    const dialog = amendDialog(detail);
    fillAmend(dialog, paid, reason);
    expect(within(dialog).getByRole('button', { name: 'اعتماد التعديل' })).toHaveProperty('disabled', true);
  });

  it('accepts a payment of 0', async () => {
    const { detail } = await openInvoice();
    const dialog = amendDialog(detail);
    fillAmend(dialog, '0', 'ارتجاع نقدي');
    expect(within(dialog).getByRole('button', { name: 'اعتماد التعديل' })).toHaveProperty('disabled', false);
  });

  it('is refused under a read-only preview without reaching the server', async () => {
    const { fake, detail } = await openInvoice({ readOnly: true });
    const dialog = amendDialog(detail);
    fillAmend(dialog, '8000', 'وصل إضافي');
    fireEvent.click(within(dialog).getByRole('button', { name: 'اعتماد التعديل' }));
    await screen.findByText(READ_ONLY_MESSAGE);
    expect(screen.getByRole('dialog', { name: /^تعديل فاتورة/ })).toBeTruthy();
    expect(fake.backend.calls).toEqual([]);
  });

  it('shows the server’s refusal of an invoice already voided as a sentence and keeps the dialog', async () => {
    const { detail } = await openInvoice({
      refusal: { code: 'INVOICE_ALREADY_VOIDED', message: 'INVOICE_ALREADY_VOIDED: invoice inv1 is voided' },
    });
    const dialog = amendDialog(detail);
    fillAmend(dialog, '8000', 'وصل إضافي');
    fireEvent.click(within(dialog).getByRole('button', { name: 'اعتماد التعديل' }));
    await screen.findByText('هذه الفاتورة ملغاة مسبقاً — لا يمكن تعديلها أو إلغاؤها مرة أخرى.');
    expect(screen.queryByText(/is voided/)).toBeNull();
    expect(screen.getByRole('dialog', { name: /^تعديل فاتورة/ })).toBeTruthy();
  });

  it('voids only with a clear reason, by the swipe', async () => {
    const { fake, detail } = await openInvoice();
    fireEvent.click(within(detail).getByRole('button', { name: 'إلغاء الفاتورة' }));
    const dialog = screen.getByRole('dialog', { name: /^إلغاء فاتورة/ });
    const reason = within(dialog).getByLabelText(/^سبب إلغاء الفاتورة/);
    const slider = within(dialog).getByRole('slider', { name: /^تأكيد إلغاء الفاتورة/ });
    fireEvent.change(reason, { target: { value: 'خط' } });
    expect(within(dialog).getByRole('alert').textContent).toBe(
      'يرجى كتابة سبب واضح للإلغاء (3 أحرف على الأقل).',
    );
    expect(slider).toHaveProperty('disabled', true);
    fireEvent.change(reason, { target: { value: 'زبون آخر' } });
    expect(slider).toHaveProperty('disabled', false);
    // A track 400 px wide, read right to left: the press starts at its right edge.
    const track = slider.parentElement as HTMLElement;
    track.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 0, width: 400, height: 52 });
    track.style.direction = 'rtl';
    fireEvent.pointerDown(slider, { clientX: 390 });
    await act(async () => {
      for (const value of [5, 40, 70, 97]) fireEvent.change(slider, { target: { value: String(value) } });
      await Promise.resolve();
    });
    await waitFor(() => expect(screen.queryByRole('dialog', { name: /^إلغاء فاتورة/ })).toBeNull());
    expect(fake.backend.calls.map((call) => [call.name, call.args.p_reason])).toEqual([
      ['rpc_manager_void_invoice', 'زبون آخر'],
    ]);
  });
});

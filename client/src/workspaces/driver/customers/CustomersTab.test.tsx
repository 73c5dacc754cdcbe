// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { customerFromRow, db, shopRequestFromRow, userFromRow } from '../../../core/store';
import { useApp } from '../../../app/session/AppContext';
import { AppProvider } from '../../../app/session/AppProvider';
import { storeSignedIn } from '../../../app/testing/appHarness';
import { fakeServices } from '../../../app/testing/fakeServices';
import { ToastStack } from '../../../ui';
import { collection, sale } from '../../../core/rules/testDocuments';
import { CustomersTab } from './CustomersTab';

// jsdom has no WebGL: the picker draws on a stand-in that reports where its pin comes to rest.
vi.mock('../../../map/LazyMapView', async () => ({
  LazyMapView: (await import('../../../map/testing/stubMapView')).StubMapView,
}));

function paste(field: HTMLElement, text: string) {
  fireEvent.paste(field, { clipboardData: { getData: () => text } });
}

afterEach(async () => {
  cleanup();
  await db.delete({ disableAutoOpen: false });
});

async function seed(permissions: Record<string, boolean> = {}) {
  const fake = fakeServices();
  await storeSignedIn(fake, 'driver', 'drv');
  await db.users.put(
    userFromRow({
      id: 'drv',
      company_id: 'company-1',
      role: 'driver',
      full_name: 'سامر',
      can_collect_debt_only: true,
      ...permissions,
    }),
  );
  await db.customers.bulkPut([
    customerFromRow({
      id: 'c1',
      company_id: 'company-1',
      name: 'بقالية الأمل',
      area: 'شهبا',
      phone: '0933 123 456',
      currency: 'SYP',
      balance_minor: 3_000,
      lat: 32.85,
      lng: 36.62,
    }),
    customerFromRow({
      id: 'c2',
      company_id: 'company-1',
      name: 'سوبرماركت النور',
      area: 'قنوات',
      balance_minor: 0,
    }),
  ]);
  await db.shopRequests.put(
    shopRequestFromRow({
      id: 'r1',
      company_id: 'company-1',
      requested_by_driver: 'drv',
      name: 'كشك الساحة',
      area: 'عريقة',
      status: 'pending',
    }),
  );
  return fake;
}

function Toasts() {
  const app = useApp();
  return <ToastStack toasts={app.toasts} onAction={app.runToastAction} />;
}

async function open(fake: ReturnType<typeof fakeServices>) {
  const onStartInvoice = vi.fn();
  const registerBack = vi.fn<(handler: (() => boolean) | null) => void>();
  render(
    <AppProvider services={fake.services}>
      <CustomersTab onStartInvoice={onStartInvoice} registerBack={registerBack} />
      <Toasts />
    </AppProvider>,
  );
  await screen.findByText('بقالية الأمل');
  return { onStartInvoice, registerBack, backHandler: () => registerBack.mock.calls.at(-1)?.[0] ?? null };
}

describe('CustomersTab', () => {
  it('finds shops by area, collects more than the balance and shows the credit', async () => {
    await open(await seed());
    expect(screen.getByRole('region', { name: 'طلبات محلات قيد المراجعة' }).textContent).toContain(
      'كشك الساحة',
    );
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'شهبا' } });
    expect(screen.queryByText('سوبرماركت النور')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'قبض — بقالية الأمل' }));
    const dialog = await screen.findByRole('dialog', { name: 'إصدار سند قبض نقدي' });
    const amount = within(dialog).getByLabelText('المبلغ المقبوض (ل.س)');
    expect((amount as HTMLInputElement).value).toBe('3000');
    fireEvent.change(amount, { target: { value: '0' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'تأكيد وحفظ سند القبض' }));
    expect(await within(dialog).findByText('يرجى إدخال مبلغ مقبوض صحيح أكبر من صفر')).toBeTruthy();
    expect(await db.vouchers.count()).toBe(0);

    // A fresh dialog: the refused tap still counts for the double-tap guard of this one.
    fireEvent.click(within(dialog).getByRole('button', { name: 'إغلاق' }));
    fireEvent.click(screen.getByRole('button', { name: 'قبض — بقالية الأمل' }));
    const again = await screen.findByRole('dialog', { name: 'إصدار سند قبض نقدي' });
    fireEvent.change(within(again).getByLabelText('المبلغ المقبوض (ل.س)'), { target: { value: '٥٠٠٠' } });
    fireEvent.click(within(again).getByRole('button', { name: 'تأكيد وحفظ سند القبض' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(screen.getByRole('status').textContent).toContain(
      'تم تسجيل سند قبض من «بقالية الأمل» وإضافته لصندوقك',
    );
    const [voucher] = await db.vouchers.toArray();
    expect(voucher).toMatchObject({ customerId: 'c1', amountMinor: 5_000, collectedByUserId: 'drv' });
    expect((await db.customers.get('c1'))?.balanceMinor).toBe(-2_000);
    expect((await db.outbox.toArray()).map((entry) => entry.entityType)).toEqual(['driver_voucher']);
    await waitFor(() => expect(screen.getByText(/له:/).textContent).toContain('2,000'));
  });

  it('opens the sheet, starts an invoice and closes on back', async () => {
    const { onStartInvoice, backHandler } = await open(await seed());
    expect(backHandler()).toBeNull();
    fireEvent.click(screen.getByText('سوبرماركت النور'));
    const sheet = await screen.findByRole('dialog', { name: 'سوبرماركت النور' });
    expect(within(sheet).getByText('لا توجد حركات مسجلة لهذا المحل بعد.')).toBeTruthy();
    expect(within(sheet).queryByRole('link', { name: /اتصال/ })).toBeNull();
    fireEvent.click(within(sheet).getByRole('button', { name: 'فاتورة' }));
    expect(onStartInvoice).toHaveBeenCalledWith('c2');

    const handler = backHandler();
    expect(handler?.()).toBe(true);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(backHandler()).toBeNull());
  });

  it("lists the shop's movements newest first and opens an invoice's receipt above the sheet", async () => {
    const fake = await seed();
    await db.invoices.put(
      sale(1_000, {
        id: 'i1',
        companyId: 'company-1',
        customerId: 'c1',
        createdAt: '2025-03-01T07:00:00.000Z',
      }),
    );
    await db.vouchers.put(
      collection(400, {
        id: 'v1',
        companyId: 'company-1',
        customerId: 'c1',
        createdAt: '2025-03-01T08:00:00.000Z',
        voided: true,
      }),
    );
    const { backHandler } = await open(fake);
    fireEvent.click(screen.getByText('بقالية الأمل'));
    const sheet = await screen.findByRole('dialog', { name: 'بقالية الأمل' });
    const list = await within(sheet).findByRole('region', { name: 'آخر الحركات' });
    await waitFor(() => expect(within(list).getAllByRole('listitem')).toHaveLength(2));
    const [first, second] = within(list).getAllByRole('listitem');
    expect(first?.textContent).toContain('سند قبض ميداني');
    expect(first?.textContent).toContain('ملغى');
    expect(second?.textContent).toContain('فاتورة #1001');

    fireEvent.click(within(second as HTMLElement).getByRole('button'));
    await waitFor(() => expect(screen.getAllByRole('dialog')).toHaveLength(2));
    expect(backHandler()?.()).toBe(true);
    await waitFor(() => expect(screen.getAllByRole('dialog')).toHaveLength(1));
  });

  it('dials the mobile in international form', async () => {
    await open(await seed());
    fireEvent.click(screen.getByText('بقالية الأمل'));
    const sheet = await screen.findByRole('dialog', { name: 'بقالية الأمل' });
    expect(within(sheet).getByRole('link', { name: /اتصال/ }).getAttribute('href')).toBe('tel:+963933123456');
  });

  it('hides collecting and adding shops from a driver without those rights', async () => {
    await open(await seed({ can_collect_debt_only: false, can_add_customers: false }));
    expect(screen.queryByRole('button', { name: /قبض/ })).toBeNull();
    expect(screen.queryByRole('button', { name: /محل جديد/ })).toBeNull();
    fireEvent.click(screen.getByText('بقالية الأمل'));
    const sheet = await screen.findByRole('dialog', { name: 'بقالية الأمل' });
    expect(within(sheet).queryByRole('button', { name: 'قبض' })).toBeNull();
  });

  it('moves a shop to pasted coordinates on the map and offers the old place back', async () => {
    await open(await seed());
    fireEvent.click(screen.getByText('بقالية الأمل'));
    const sheet = await screen.findByRole('dialog', { name: 'بقالية الأمل' });
    fireEvent.click(within(sheet).getByRole('button', { name: 'تصحيح الموقع' }));
    const picker = await screen.findByRole('dialog', { name: 'تعديل موقع «بقالية الأمل»' });
    paste(within(picker).getByRole('searchbox'), '32.712345, 36.567891');
    fireEvent.click(within(picker).getByRole('button', { name: 'تأكيد الموقع هنا' }));
    await waitFor(async () => expect((await db.customers.get('c1'))?.lat).toBe(32.712345));
    expect(screen.queryByRole('dialog', { name: 'تعديل موقع «بقالية الأمل»' })).toBeNull();
    const [entry] = await db.outbox.toArray();
    expect(entry?.entityType).toBe('update_customer_gps');
    expect(JSON.parse(entry?.payloadJson ?? '{}')).toEqual({ lat: 32.712345, lng: 36.567891, area: 'شهبا' });

    fireEvent.click(await screen.findByRole('button', { name: 'تراجع' }));
    await waitFor(async () => expect((await db.customers.get('c1'))?.lat).toBe(32.85));
    expect(await screen.findByText('تمت استعادة الموقع السابق للمحل')).toBeTruthy();
  });

  it('proposes a new shop placed on the map, and back steps from the details to the pin', async () => {
    const { backHandler } = await open(await seed());
    fireEvent.click(screen.getByRole('button', { name: /محل جديد/ }));
    const picker = await screen.findByRole('dialog', { name: 'إضافة محل جديد' });
    paste(within(picker).getByRole('searchbox'), '32.7089123, 36.5695456');
    fireEvent.click(within(picker).getByRole('button', { name: 'هذا هو المحل — متابعة' }));
    expect(within(picker).getByTestId('stub-map').dataset.interactive).toBe('false');
    const submit = within(picker).getByRole('button', { name: 'حفظ وإرسال المحل' });
    expect((submit as HTMLButtonElement).disabled).toBe(true);

    act(() => expect(backHandler()?.()).toBe(true));
    expect(within(picker).getByRole('button', { name: 'هذا هو المحل — متابعة' })).toBeTruthy();
    fireEvent.click(within(picker).getByRole('button', { name: 'هذا هو المحل — متابعة' }));
    fireEvent.change(within(picker).getByLabelText(/اسم المحل/), { target: { value: '  فرن الضيعة ' } });
    fireEvent.change(within(picker).getByLabelText('رقم الهاتف'), { target: { value: '0944 000 111' } });
    fireEvent.click(within(picker).getByRole('button', { name: 'حفظ وإرسال المحل' }));

    expect(await screen.findByText('تم إرسال طلب إضافة «فرن الضيعة» لموافقة المدير')).toBeTruthy();
    const request = (await db.shopRequests.toArray()).find((row) => row.name === 'فرن الضيعة');
    expect(request).toMatchObject({
      lat: 32.708912,
      lng: 36.569546,
      area: 'السويداء',
      phone: '0944 000 111',
      status: 'pending',
    });
    expect(request && 'ownerName' in request).toBe(false);
    expect(screen.queryByRole('dialog', { name: 'إضافة محل جديد' })).toBeNull();
  });
});

// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  customerFromRow,
  db,
  productFromRow,
  productGroupFromRow,
  userFromRow,
  type Invoice,
} from '../../../core/store';
import { useApp, type AppContextValue } from '../../../app/session/AppContext';
import { AppProvider } from '../../../app/session/AppProvider';
import { storeSignedIn } from '../../../app/testing/appHarness';
import { SUPPORT_VIEW_KEY } from '../../../app/session/storageKeys';
import { fakeServices } from '../../../app/testing/fakeServices';
import { PosScreen } from './PosScreen';

afterEach(async () => {
  cleanup();
  await db.delete({ disableAutoOpen: false });
});
beforeEach(() => window.history.replaceState(null, '', '/'));

const CUSTOMER = 'بقالة الأمل';

async function seed({
  balance = 0,
  limit,
  overrideCap,
}: { balance?: number; limit?: number; overrideCap?: number } = {}) {
  const fake = fakeServices();
  await storeSignedIn(fake, 'driver', 'driver-7f');
  await db.users.put(
    userFromRow({
      id: 'driver-7f',
      company_id: 'company-1',
      role: 'driver',
      full_name: 'سامر',
      username: 'samer',
      can_override_price: overrideCap !== undefined,
      max_override_percent: overrideCap ?? null,
    }),
  );
  await db.customers.put(
    customerFromRow({
      id: 'c1',
      company_id: 'company-1',
      name: CUSTOMER,
      currency: 'SYP',
      balance_minor: balance,
      ...(limit === undefined ? {} : { credit_limit_minor: limit }),
    }),
  );
  await db.productGroups.bulkPut([
    productGroupFromRow({ id: 'g1', company_id: 'company-1', name: 'مشروبات', sort_order: 1 }),
    productGroupFromRow({ id: 'g2', company_id: 'company-1', name: 'بقوليات', sort_order: 2 }),
  ]);
  await db.products.bulkPut([
    productFromRow({
      id: 'p-tea',
      company_id: 'company-1',
      group_id: 'g1',
      name: 'شاي',
      sale_mode: 'unit',
      pieces_per_carton: 24,
      base_currency: 'SYP',
      carton_price_minor: 24000,
      warehouse_base_pieces: 240,
      is_active: true,
    }),
    productFromRow({
      id: 'p-rice',
      company_id: 'company-1',
      group_id: 'g2',
      name: 'رز',
      sale_mode: 'weight',
      base_currency: 'SYP',
      price_per_kg_minor: 7250,
      package_weight_milli: 1000,
      warehouse_weight_milli: 50_000,
      is_active: true,
    }),
  ]);
  return fake;
}

async function open(fake: ReturnType<typeof fakeServices>, props: { repeatLastOrder?: boolean } = {}) {
  const app: { current: AppContextValue | null } = { current: null };
  const onCommitted = vi.fn<(invoice: Invoice) => void>();
  const onClose = vi.fn();
  function Probe() {
    app.current = useApp();
    return null;
  }
  const view = render(
    <AppProvider services={fake.services}>
      <Probe />
      <PosScreen customerId="c1" onClose={onClose} onCommitted={onCommitted} {...props} />
    </AppProvider>,
  );
  await screen.findByRole('heading', { name: CUSTOMER });
  return { view, onCommitted, onClose, app: () => app.current as AppContextValue };
}

const click = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));
const dialog = () => screen.getByRole('dialog');
const netShown = () => screen.getByLabelText('صافي الفاتورة', { selector: 'p' }).textContent;

async function checkout() {
  click('الدفع والحفظ');
  await screen.findByRole('dialog', { name: `إتمام الفاتورة — ${CUSTOMER}` });
}

async function storedInvoice(): Promise<Invoice> {
  await waitFor(async () => expect(await db.invoices.count()).toBe(1));
  return (await db.invoices.toArray())[0] as Invoice;
}

describe('composing lines', () => {
  it('adds cartons with the stepper and stores the invoice paid in cash', async () => {
    const { onCommitted } = await open(await seed());
    click('+ شاي');
    click('+ شاي');
    expect(screen.getByRole('button', { name: 'الكمية شاي' }).textContent).toBe('2');
    expect(netShown()).toContain('48,000');
    await checkout();
    fireEvent.click(within(dialog()).getByRole('button', { name: /نقداً بالكامل/ }));

    const invoice = await storedInvoice();
    expect(invoice.lines).toHaveLength(1);
    expect(invoice.lines[0]).toMatchObject({
      unit: 'carton',
      quantity: 2,
      basePieces: 48,
      soldUnitPriceMinor: 24000,
    });
    expect([invoice.netTotalMinor, invoice.paidMinor, invoice.newBalanceDueMinor]).toEqual([48000, 48000, 0]);
    expect(invoice.invoiceCode).toBe('D7F-1001');
    expect((await db.products.get('p-tea'))?.warehouseBasePieces).toBe(192);
    expect(await db.posDrafts.count()).toBe(0);
    await screen.findByText('فاتورة #1001 · D7F-1001 (رقم مؤقت)');
    expect(onCommitted).toHaveBeenCalledWith(expect.objectContaining({ id: invoice.id }));
  });

  it('reads a weight typed with Arabic digits and the Arabic decimal mark', async () => {
    await open(await seed());
    click('الوزن (كغ) رز');
    fireEvent.change(within(dialog()).getByLabelText('الوزن (كغ)'), { target: { value: '١٫٥' } });
    click(/إضافة للفاتورة/);
    // 1.5 kg at 7,250 a kilogram.
    await waitFor(() => expect(netShown()).toContain('10,875'));
    await checkout();
    fireEvent.click(within(dialog()).getByRole('button', { name: /نقداً بالكامل/ }));
    const invoice = await storedInvoice();
    expect(invoice.lines[0]).toMatchObject({
      unit: 'kg',
      quantity: 1,
      quantityMilli: 1500,
      lineTotalMinor: 10875,
    });
    expect((await db.products.get('p-rice'))?.warehouseWeightMilli).toBe(48_500);
  });

  it('keeps a bonus line free and apart from the paid line of the same product', async () => {
    await open(await seed());
    click('+ شاي');
    click(/^شاي/);
    click('كرتونة · 24,000 ل.س');
    fireEvent.click(within(dialog()).getByRole('switch', { name: 'بونص مجاني' }));
    click(/إضافة للفاتورة/);
    await screen.findByRole('button', { name: /\(بونص\)/ });
    expect(netShown()).toContain('24,000');
    await checkout();
    fireEvent.click(within(dialog()).getByRole('button', { name: /نقداً بالكامل/ }));
    const invoice = await storedInvoice();
    expect(invoice.lines.map((line) => [line.isBonusFree, line.quantity, line.lineTotalMinor])).toEqual([
      [false, 1, 24000],
      [true, 1, 0],
    ]);
    expect(invoice.grossSalesMinor).toBe(24000);
    // The free carton leaves stock too.
    expect((await db.products.get('p-tea'))?.warehouseBasePieces).toBe(192);
  });

  it('takes a damaged return alone as a negative invoice saved without payment', async () => {
    await open(await seed({ balance: 5000 }));
    click(/^شاي/);
    click('مرتجع');
    click('تالف');
    fireEvent.change(within(dialog()).getByLabelText('الكمية'), { target: { value: '3' } });
    click(/إضافة مرتجع/);
    await screen.findByRole('button', { name: /مرتجع:/ });
    await checkout();
    expect(within(dialog()).queryByRole('button', { name: /نقداً بالكامل/ })).toBeNull();
    fireEvent.click(within(dialog()).getByRole('button', { name: 'حفظ الفاتورة' }));
    const invoice = await storedInvoice();
    // Three pieces at 24,000 / 24.
    expect([invoice.netTotalMinor, invoice.paidMinor, invoice.newBalanceDueMinor]).toEqual([-3000, 0, 2000]);
    expect(invoice.returns[0]).toMatchObject({ condition: 'damaged', unit: 'piece', basePieces: 3 });
    expect((await db.customers.get('c1'))?.balanceMinor).toBe(2000);
    const damaged = await db.damagedQuarantine.toArray();
    expect(damaged.map((row) => [row.productId, row.basePieces, row.valueMinor])).toEqual([
      ['p-tea', 3, 3000],
    ]);
    // Damaged goods stay with the driver, not in the stock.
    expect((await db.products.get('p-tea'))?.warehouseBasePieces).toBe(240);
  });

  it('stops a line at 999,999 units, in the stepper and in the sheet', async () => {
    const { app } = await open(await seed());
    click(/^شاي/);
    click('كرتونة · 24,000 ل.س');
    fireEvent.change(within(dialog()).getByLabelText('الكمية'), { target: { value: '999999' } });
    click(/إضافة للفاتورة/);
    await waitFor(() =>
      expect(screen.getByRole('button', { name: 'الكمية شاي' }).textContent).toBe('999999'),
    );

    click('+ شاي');
    expect(app().toasts.map((toast) => toast.message)).toContain(
      'الحد الأقصى للكمية في السطر الواحد هو 999,999',
    );
    expect(screen.getByRole('button', { name: 'الكمية شاي' }).textContent).toBe('999999');

    // One carton more through the sheet would join the same line.
    click(/^شاي/);
    click('كرتونة · 24,000 ل.س');
    click(/إضافة للفاتورة/);
    expect(within(dialog()).getByRole('alert').textContent).toBe(
      'الحد الأقصى للكمية في السطر الواحد هو 999,999',
    );
    expect(screen.getByRole('button', { name: 'الكمية شاي' }).textContent).toBe('999999');
  });

  it('refuses an override above the cap with the cap in the sentence', async () => {
    await open(await seed({ overrideCap: 10 }));
    click(/^شاي/);
    click('كرتونة · 24,000 ل.س');
    click('تعديل السعر');
    expect(within(dialog()).getByText('±10%')).toBeTruthy();
    const price = within(dialog()).getByLabelText('السعر المعدّل');
    fireEvent.change(price, { target: { value: '26500' } });
    click(/إضافة للفاتورة/);
    expect(within(dialog()).getByRole('alert').textContent).toBe('التعديل يتجاوز السقف المسموح به (±10%).');
    // Exactly 10 % more passes and marks the line.
    fireEvent.change(price, { target: { value: '26400' } });
    click(/إضافة للفاتورة/);
    await screen.findByRole('button', { name: /\(معدّل\)/ });
    expect(netShown()).toContain('26,400');
  });
});

describe('paying', () => {
  it('stores a part payment typed in the partial panel', async () => {
    await open(await seed({ balance: 1000 }));
    click('+ شاي');
    await checkout();
    click('دفعة جزئية / ملاحظة');
    fireEvent.change(within(dialog()).getByLabelText('المبلغ المدفوع'), { target: { value: '10,000' } });
    expect(within(dialog()).getByText('الرصيد المستحق').parentElement?.textContent).toContain('15,000');
    fireEvent.change(within(dialog()).getByLabelText('ملاحظة على الفاتورة (اختياري)'), {
      target: { value: 'الباقي الأسبوع القادم' },
    });
    click('تأكيد وحفظ بالمبلغ المدخل');
    const invoice = await storedInvoice();
    expect([
      invoice.previousBalanceMinor,
      invoice.netTotalMinor,
      invoice.paidMinor,
      invoice.newBalanceDueMinor,
    ]).toEqual([1000, 24000, 10000, 15000]);
    expect(invoice.notes).toBe('الباقي الأسبوع القادم');
    expect((await db.customers.get('c1'))?.balanceMinor).toBe(15000);
  });

  it('blocks credit beyond the limit and asks for the missing cash', async () => {
    await open(await seed({ balance: 4000, limit: 5000 }));
    click('+ شاي');
    await checkout();
    const credit = within(dialog()).getByRole<HTMLButtonElement>('button', { name: /آجل \(ذمم\)/ });
    expect(credit.disabled).toBe(true);
    expect(credit.textContent).toContain('تجاوز السقف');
    expect(within(dialog()).getByText('سقف الائتمان لا يكفي لكامل الفاتورة آجلاً')).toBeTruthy();
    click('دفعة جزئية / ملاحظة');
    click('صفر');
    // Balance 4,000 + 24,000 against a limit of 5,000: 23,000 must be paid now.
    expect(within(dialog()).getByText(/المبلغ المدخل لا يغطي سقف الائتمان/).textContent).toBe(
      'المبلغ المدخل لا يغطي سقف الائتمان — ينقص 23,000 ل.س إضافية نقداً.',
    );
    const confirm = within(dialog()).getByRole<HTMLButtonElement>('button', {
      name: 'تأكيد وحفظ بالمبلغ المدخل',
    });
    expect(confirm.disabled).toBe(true);
    click('الحد الأدنى نقداً');
    expect(confirm.disabled).toBe(false);
    click('تأكيد وحفظ بالمبلغ المدخل');
    const invoice = await storedInvoice();
    expect([invoice.paidMinor, invoice.newBalanceDueMinor]).toEqual([23000, 5000]);
  });

  it('offers a cash-only account nothing but cash in full', async () => {
    await open(await seed({ limit: 0 }));
    click('+ شاي');
    await checkout();
    expect(within(dialog()).queryByRole('button', { name: /آجل/ })).toBeNull();
    expect(within(dialog()).getByRole('button', { name: /نقداً بالكامل/ }).textContent).toContain(
      'حساب نقدي فقط',
    );
    expect(await db.invoices.count()).toBe(0);
  });
  it('shows the read-only sentence when the support view forbids saving and stores nothing', async () => {
    const fake = await seed();
    fake.services.session.setItem(
      SUPPORT_VIEW_KEY,
      JSON.stringify({ active: true, sessionId: 's1', targetUserId: 'driver-7f', readOnly: true }),
    );
    await open(fake);
    click('+ شاي');
    await checkout();
    fireEvent.click(within(dialog()).getByRole('button', { name: /نقداً بالكامل/ }));
    expect((await within(dialog()).findByRole('alert')).textContent).toBe(
      'أنت في وضع المعاينة الآمن — فعّل التعديل من الشريط العلوي أولاً',
    );
    expect(await db.invoices.count()).toBe(0);
    expect((await db.products.get('p-tea'))?.warehouseBasePieces).toBe(240);
  });
});

describe('drafts', () => {
  it('restores the cart after the screen is closed and opened again, and clears it on request', async () => {
    const fake = await seed();
    const first = await open(fake);
    click('+ شاي');
    await waitFor(async () => expect(await db.posDrafts.count()).toBe(1));
    first.view.unmount();

    await open(fake);
    await screen.findByText('تمت استعادة مسودة بالأسعار الحالية (الآن)');
    expect(screen.getByRole('button', { name: 'الكمية شاي' }).textContent).toBe('1');
    click('مسح');
    await waitFor(async () => expect(await db.posDrafts.count()).toBe(0));
    expect(screen.getByRole('button', { name: 'الكمية شاي' }).textContent).toBe('0');
  });

  it('re-prices a restored draft at the current catalogue price', async () => {
    const fake = await seed();
    const first = await open(fake);
    click('+ شاي');
    await waitFor(async () => expect(await db.posDrafts.count()).toBe(1));
    first.view.unmount();
    await db.products.update('p-tea', { cartonPriceMinor: 30000 });

    await open(fake);
    await screen.findByText(/تمت استعادة مسودة/);
    expect(netShown()).toContain('30,000');
  });

  it('tells the driver the draft was kept when leaving with a cart', async () => {
    const { onClose, app } = await open(await seed());
    click('+ شاي');
    click('رجوع');
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(app().toasts.map((toast) => toast.message)).toContain('تم حفظ المسودة تلقائياً لهذا الزبون');
  });
});

describe('the back button', () => {
  it('closes the open sheet first and only then leaves', async () => {
    const fake = await seed();
    let handler: (() => boolean) | null = null;
    const onClose = vi.fn();
    render(
      <AppProvider services={fake.services}>
        <PosScreen
          customerId="c1"
          onClose={onClose}
          onCommitted={() => undefined}
          registerBack={(next) => {
            handler = next;
          }}
        />
      </AppProvider>,
    );
    await screen.findByRole('heading', { name: CUSTOMER });
    click(/^شاي/);
    expect(screen.queryByRole('dialog')).not.toBeNull();
    act(() => expect(handler?.()).toBe(true));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    act(() => expect(handler?.()).toBe(true));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('the catalogue', () => {
  it('filters by group chip and by a search that forgives a spelling and hides the chips', async () => {
    await open(await seed());
    expect(screen.getByRole('button', { name: /^رز/ })).toBeTruthy();
    click('مشروبات');
    expect(screen.queryByRole('button', { name: /^رز/ })).toBeNull();
    fireEvent.change(screen.getByLabelText('ابحث عن مادة...'), { target: { value: 'شاى' } });
    expect(screen.queryByRole('button', { name: 'الكل' })).toBeNull();
    await screen.findByRole('button', { name: /^شاي/ });
    expect(screen.queryByRole('button', { name: /^رز/ })).toBeNull();
    fireEvent.change(screen.getByLabelText('ابحث عن مادة...'), { target: { value: 'قهوة' } });
    await screen.findByText('لا توجد مواد مطابقة للبحث الحالي');
    // Clearing the search shows every group again: typing reset the group filter.
    fireEvent.change(screen.getByLabelText('ابحث عن مادة...'), { target: { value: '' } });
    expect(screen.getByRole('button', { name: /^رز/ })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'الكل', pressed: true })).toBeTruthy();
  });

  it('shows prices and stock in the customer currency and warns of a shortage without blocking', async () => {
    await open(await seed());
    const row = screen.getByRole('button', { name: /^شاي/ });
    expect(row.textContent).toBe('شاي24,000 ل.س / كرتونة × 2410ك');
    for (let step = 0; step < 11; step += 1) click('+ شاي');
    expect(screen.getByRole('status').textContent).toBe('الكمية المطلوبة تتجاوز المخزون المتاح لـ: شاي');
    expect(screen.getByRole('button', { name: 'الكمية شاي' }).textContent).toBe('11');
  });
});

describe('repeating the last order', () => {
  it('loads the last paid lines at current prices when opened with the flag', async () => {
    const fake = await seed();
    await db.invoices.put({
      id: 'old',
      invoiceNumber: 1001,
      companyId: 'company-1',
      driverId: 'driver-7f',
      customerId: 'c1',
      driverName: 'سامر',
      customerName: CUSTOMER,
      customerArea: '',
      currency: 'SYP',
      exchangeRateAtSale: 11500,
      lines: [
        {
          id: 'l1',
          productId: 'p-tea',
          productName: 'شاي',
          unit: 'carton',
          piecesPerCarton: 24,
          quantity: 3,
          basePieces: 72,
          officialUnitPriceMinor: 20000,
          soldUnitPriceMinor: 21000,
          lineTotalMinor: 63000,
          isPriceOverridden: true,
          isBonusFree: false,
        },
      ],
      returns: [],
      grossSalesMinor: 63000,
      returnsTotalMinor: 0,
      netTotalMinor: 63000,
      previousBalanceMinor: 0,
      totalBalanceBeforePaymentMinor: 63000,
      paidMinor: 63000,
      newBalanceDueMinor: 0,
      equivalentSyp: 63000,
      equivalentUsdCents: 548,
      hasPriceOverride: true,
      status: 'posted',
      createdAt: '2025-03-01T08:00:00.000Z',
      syncState: 'synced',
    });
    await open(fake, { repeatLastOrder: true });
    await waitFor(() => expect(screen.getByRole('button', { name: 'الكمية شاي' }).textContent).toBe('3'));
    expect(netShown()).toContain('72,000');
  });
});

/** Waits for the draft to hold what the screen shows, so no late write outlives the test. */
async function draftHolds(...parts: string[]) {
  await waitFor(async () => {
    const draft = (await db.posDrafts.toArray())[0]?.payloadJson ?? '';
    for (const part of parts) expect(draft).toContain(part);
  });
}

describe('checking the cart', () => {
  it('gathers the chosen lines in one view where they can still be changed', async () => {
    await open(await seed());
    click('+ شاي');
    click(/^رز/);
    fireEvent.change(within(dialog()).getByLabelText('الوزن (كغ)'), { target: { value: '2' } });
    click(/إضافة للفاتورة/);
    await waitFor(() => expect(netShown()).toContain('38,500'));
    const list = () => screen.getByRole('list', { name: '' });
    fireEvent.click(screen.getByRole('button', { name: /السلة/ }));
    expect(screen.getByRole('button', { name: /السلة/ }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByRole('button', { name: /السلة/ }).textContent).toContain('(2)');
    expect(
      within(list())
        .getAllByRole('listitem')
        .map((item) => item.textContent?.split(' ')[0]),
    ).toEqual([expect.stringContaining('شاي'), expect.stringContaining('رز')]);
    click('+ شاي');
    expect(screen.getByRole('button', { name: 'الكمية شاي' }).textContent).toBe('2');
    await draftHolds('"quantity":2', '"quantityMilli":2000');
  });

  it('empties the cart with an undo that brings every line back', async () => {
    const { app } = await open(await seed());
    click('+ شاي');
    click('+ شاي');
    const before = netShown();
    await checkout();
    fireEvent.click(within(dialog()).getByRole('button', { name: 'إفراغ' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(netShown()).toBe('0 ل.س');
    const toast = app().toasts.find((item) => item.message === 'تم إفراغ الفاتورة');
    expect(toast?.actionLabel).toBe('تراجع');
    act(() => app().runToastAction(toast?.id ?? ''));
    await waitFor(() => expect(netShown()).toBe(before));
    expect(screen.getByRole('button', { name: 'الكمية شاي' }).textContent).toBe('2');
    await draftHolds('"quantity":2');
  });

  it('names a bonus line as free instead of showing a zero amount', async () => {
    await open(await seed());
    click(/^شاي/);
    click('كرتونة · 24,000 ل.س');
    fireEvent.click(within(dialog()).getByRole('switch', { name: 'بونص مجاني' }));
    click(/إضافة للفاتورة/);
    await screen.findByRole('button', { name: /\(بونص\)/ });
    await checkout();
    const row = within(dialog()).getAllByRole('listitem')[0] as HTMLElement;
    expect(row.textContent).toContain('(بونص)');
    expect(row.textContent).toContain('مجاناً');
    expect(row.textContent).not.toContain('ل.س');
    await draftHolds('"isBonusFree":true');
  });

  it('brings the partial-payment panel into view when it opens', async () => {
    const scrolled: Element[] = [];
    Element.prototype.scrollIntoView = function scrollIntoView(this: Element) {
      scrolled.push(this);
    };
    try {
      await open(await seed());
      click('+ شاي');
      await checkout();
      fireEvent.click(within(dialog()).getByRole('button', { name: 'دفعة جزئية / ملاحظة' }));
      const field = await within(dialog()).findByLabelText('المبلغ المدفوع');
      expect(scrolled.some((element) => element.contains(field))).toBe(true);
      await draftHolds('"quantity":1');
    } finally {
      Reflect.deleteProperty(Element.prototype, 'scrollIntoView');
    }
  });
});

describe('the saved invoice', () => {
  it('shows the stable code with a provisional number, then the number the server gives', async () => {
    await open(await seed());
    click('+ شاي');
    await checkout();
    fireEvent.click(within(dialog()).getByRole('button', { name: /نقداً بالكامل/ }));
    const invoice = await storedInvoice();
    const saved = await screen.findByText(/تم الحفظ/);
    const card = saved.parentElement as HTMLElement;
    expect(card.textContent).toContain(`#${invoice.invoiceNumber} · D7F-${invoice.invoiceNumber} (رقم مؤقت)`);
    await act(() => db.invoices.update(invoice.id, { invoiceNumber: 1046, syncState: 'synced' }));
    await waitFor(() => expect(card.textContent).toContain(`#1046 · D7F-${invoice.invoiceNumber}`));
    expect(card.textContent).not.toContain('رقم مؤقت');
  });
});

// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { customerFromRow, db } from '../../core/store';
import { StoreWrapper } from '../testing/storeWrapper';
import { InvoiceReceipt } from './InvoiceReceipt';
import { PRINTER_PLUGIN, type PrinterPlugin } from './printerPlugin';
import { receiptCompany, receiptInvoice } from './testInvoice';

beforeEach(async () => {
  localStorage.clear();
  await db.companies.put(receiptCompany());
  await db.customers.put(
    customerFromRow({ id: 'cu-1', company_id: 'company-1', name: 'بقالية الأمل', phone: '0933 123 456' }),
  );
});

afterEach(async () => {
  cleanup();
  vi.restoreAllMocks();
  delete (globalThis as { Capacitor?: unknown }).Capacitor;
  await db.delete({ disableAutoOpen: false });
});

function withPrinterPlugin(plugin: PrinterPlugin) {
  (globalThis as { Capacitor?: unknown }).Capacitor = {
    isNativePlatform: () => true,
    Plugins: { [PRINTER_PLUGIN]: plugin },
  };
}

async function showStored(overrides = {}) {
  await db.invoices.put(receiptInvoice(overrides));
  const onClose = vi.fn();
  render(<InvoiceReceipt invoiceId="inv-1" onClose={onClose} />, { wrapper: StoreWrapper });
  const receipt = await screen.findByRole('article', { name: 'فاتورة مبيعات #1001' });
  return { receipt, onClose };
}

/** The visible words, one space between text pieces. */
function text(element: Element): string {
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  const pieces: string[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.parentElement?.closest('style')) continue;
    const piece = (node.textContent ?? '').trim();
    if (piece !== '') pieces.push(piece);
  }
  return pieces.join(' ');
}

describe('InvoiceReceipt', () => {
  it('shows the header, lines, bonus, damaged return and totals of a partly paid invoice', async () => {
    const { receipt } = await showStored();
    const sheet = within(receipt);
    expect(await sheet.findByRole('heading', { name: 'شركة النور' })).toBeTruthy();
    expect(text(receipt)).toContain('السويداء - 0944 000 111');
    expect(text(receipt)).toContain('اسم الزبون: بقالية الأمل');
    expect(text(receipt)).toContain('التاريخ: 2025-05-01 11:05');
    expect(text(receipt)).toContain('المندوب: سامر');
    expect(text(receipt)).toContain('العملة: ليرة سورية');

    const items = sheet.getAllByTestId('receipt-item').map(text);
    expect(items).toEqual([
      'شاي 3 قطعة × 1,500 4,500',
      'رز 2 كرتونة × 24,000 48,000',
      'بسكويت (بونص) 2 قطعة - مجاناً مجاناً',
    ]);
    expect(sheet.getAllByTestId('receipt-return').map(text)).toEqual([
      '[مر.مبيعات] عصير 1 قطعة × 1,500 \u22121,500',
    ]);

    expect(sheet.getAllByTestId('receipt-total').map(text)).toEqual([
      'صافي الفاتورة 51,000 ل.س',
      'الرصيد السابق 10,000 ل.س',
      'الرصيد الإجمالي 61,000 ل.س',
      'الدفعة 20,000 ل.س',
      'الرصيد المستحق 41,000 ل.س',
    ]);
    expect(text(receipt)).toContain('شكراً لتعاملكم');
    expect(text(receipt)).toContain('صادرة عبر نظام Zelvora للتوزيع والمحاسبة');
    expect(receipt.querySelectorAll('.zv-num').length).toBeGreaterThan(10);
  });

  it('follows the stored paper width and stores the choice', async () => {
    const { receipt } = await showStored();
    expect(receipt.className).toContain('zv-receipt-58mm');
    expect(document.querySelector('style')?.textContent).toContain('size: 58mm');

    fireEvent.click(screen.getByRole('radio', { name: '80 مم' }));
    expect(receipt.className).toContain('zv-receipt-80mm');
    expect(localStorage.getItem('zv_thermal_width_px')).toBe('576');
    expect(document.querySelector('style')?.textContent).toContain('size: 80mm');
    // Pound figures on 80 mm keep the stacked list.
    expect(within(receipt).queryByRole('table')).toBeNull();

    fireEvent.click(screen.getByRole('radio', { name: 'A4' }));
    expect(receipt.className).toContain('zv-receipt-a4');
    expect(within(receipt).getByRole('table')).toBeTruthy();
    expect(localStorage.getItem('zv_thermal_width_px')).toBe('576');
    expect(document.querySelector('style')?.textContent).toContain('size: A4');

    fireEvent.click(screen.getByRole('radio', { name: '58 مم' }));
    expect(localStorage.getItem('zv_thermal_width_px')).toBe('384');
  });

  it.each([
    ['576', 'USD', 'zv-receipt-80mm', true, 'grid-cols-2'],
    ['576', 'SYP', 'zv-receipt-80mm', false, 'grid-cols-1'],
    ['384', 'USD', 'zv-receipt-58mm', false, 'grid-cols-1'],
    ['garbage', 'USD', 'zv-receipt-58mm', false, 'grid-cols-1'],
  ])(
    'width %s with a %s invoice: %s, table %s, header %s',
    async (stored, currency, paperClass, table, columns) => {
      localStorage.setItem('zv_thermal_width_px', stored);
      const { receipt } = await showStored({ currency });
      expect(receipt.className).toContain(paperClass);
      expect(within(receipt).queryByRole('table') !== null).toBe(table);
      expect(receipt.querySelector('dl')?.className).toContain(columns);
    },
  );

  it('shows a voided invoice with its stamp and no way to print or share it', async () => {
    const { receipt } = await showStored({ status: 'voided' });
    expect(screen.getByRole('alert').textContent).toBe(
      'فاتورة ملغاة — تم تعطيل الطباعة والمشاركة لمنع تداولها كفاتورة سارية',
    );
    expect(within(receipt).getByText('فاتورة ملغاة')).toBeTruthy();
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'طباعة' }).disabled).toBe(true);
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'واتساب' }).disabled).toBe(true);
  });

  it('prints through the dialog and closes on request', async () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => undefined);
    const { onClose } = await showStored();
    fireEvent.click(screen.getByRole('button', { name: 'طباعة' }));
    expect(print).toHaveBeenCalledOnce();
    fireEvent.click(screen.getByRole('button', { name: 'إغلاق' }));
    expect(onClose).toHaveBeenCalled();
  });

  it('sends the invoice text to the customer’s normalised number', async () => {
    const opened = { opener: {} as unknown };
    const open = vi.spyOn(window, 'open').mockImplementation(() => opened as Window);
    await showStored();
    fireEvent.click(screen.getByRole('button', { name: 'واتساب' }));
    await waitFor(() => expect(open).toHaveBeenCalledOnce());
    const url = String(open.mock.calls[0]?.[0]);
    expect(url.startsWith('https://wa.me/963933123456?text=')).toBe(true);
    const sent = decodeURIComponent(url.split('?text=')[1] ?? '');
    expect(sent).toContain('- شاي (3 قطعة × 1,500 ل.س) = 4,500 ل.س');
    expect(sent).toContain('*الرصيد المستحق: 41,000 ل.س*');
    expect(opened.opener).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('tells when the chat window is refused and the text cannot be copied', async () => {
    vi.spyOn(window, 'open').mockImplementation(() => null);
    await showStored();
    fireEvent.click(screen.getByRole('button', { name: 'واتساب' }));
    expect((await screen.findByRole('alert')).textContent).toBe(
      'تعذّر فتح نافذة واتساب — يرجى السماح بالنوافذ المنبثقة.',
    );
  });

  it('shows a record at hand with the given company, without reading the device', async () => {
    render(
      <InvoiceReceipt
        invoice={receiptInvoice({
          invoiceNumber: 77,
          currency: 'USD',
          paidMinor: 0,
          previousBalanceMinor: 0,
        })}
        company={receiptCompany({ name: 'شركة الجبل', invoiceFooterNote: '' })}
        onClose={() => undefined}
      />,
      { wrapper: StoreWrapper },
    );
    const receipt = await screen.findByRole('article', { name: 'فاتورة مبيعات #77' });
    expect(within(receipt).getByRole('heading', { name: 'شركة الجبل' })).toBeTruthy();
    expect(text(receipt)).toContain('الرصيد المستحق $510.00');
  });

  it('says so when the invoice is not on the device', async () => {
    render(<InvoiceReceipt invoiceId="missing" onClose={() => undefined} />, { wrapper: StoreWrapper });
    expect((await screen.findByText('تعذّر العثور على الفاتورة على هذا الجهاز')).textContent).toBeTruthy();
  });
});

describe('InvoiceReceipt inside the Android wrapper', () => {
  it('offers the Bluetooth printer and the thermal papers only', async () => {
    withPrinterPlugin({ printReceiptRaster: vi.fn() });
    await showStored();
    expect(screen.queryByRole('radio', { name: 'A4' })).toBeNull();
    expect(screen.getByRole('button', { name: 'طباعة بلوتوث' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'طباعة عادية' })).toBeTruthy();
  });

  it('reports a raster that cannot be drawn and sends nothing', async () => {
    const printReceiptRaster = vi.fn(() => Promise.resolve({}));
    withPrinterPlugin({ printReceiptRaster, ensurePermission: () => Promise.resolve({ granted: true }) });
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(() => null);
    await showStored();
    fireEvent.click(screen.getByRole('button', { name: 'طباعة بلوتوث' }));
    expect((await screen.findByRole('alert')).textContent).toBe('تعذّر تهيئة محرك الرسم للطباعة الحرارية');
    expect(printReceiptRaster).not.toHaveBeenCalled();
  });

  it('asks for the Bluetooth permission when it is refused', async () => {
    const printReceiptRaster = vi.fn(() => Promise.resolve({}));
    withPrinterPlugin({ printReceiptRaster, ensurePermission: () => Promise.resolve({ granted: false }) });
    await showStored();
    fireEvent.click(screen.getByRole('button', { name: 'طباعة بلوتوث' }));
    expect((await screen.findByRole('alert')).textContent).toBe(
      'يرجى السماح بصلاحية البلوتوث للاتصال بالطابعة الحرارية.',
    );
    expect(printReceiptRaster).not.toHaveBeenCalled();
  });

  it('prints through the dialog when the wrapper cannot print rasters', async () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => undefined);
    withPrinterPlugin({ ensurePermission: () => Promise.resolve({ granted: true }) });
    await showStored();
    fireEvent.click(screen.getByRole('button', { name: 'طباعة بلوتوث' }));
    await waitFor(() => expect(print).toHaveBeenCalledOnce());
  });
});

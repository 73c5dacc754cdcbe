import { describe, expect, it, vi } from 'vitest';
import type { Customer } from '../../core/store/records';
import { toInvoiceView } from '../../core/rules/invoice/invoiceView';
import { returnLine, saleLine } from '../../core/rules/invoice/testLines';
import { chatLink, MAX_CHAT_LINK_LENGTH, openChat, type ChatDevice } from './chatLink';
import { customerStatementText, shareCustomerStatement } from './customerStatement';
import { invoiceShareText } from './invoiceShareText';
import { receiptCompany, receiptInvoice } from './testInvoice';

const RULE = '----------------';
const BRAND = 'صادرة عبر نظام Zelvora للتوزيع والمحاسبة';

describe('invoiceShareText', () => {
  it('writes every line, bonus, return and total with its currency', () => {
    expect(invoiceShareText(toInvoiceView(receiptInvoice()), receiptCompany())).toBe(
      [
        '*شركة النور*',
        'فاتورة مبيعات #1001',
        'DD1-1001',
        'اسم الزبون: بقالية الأمل',
        'التاريخ: 2025-05-01 11:05',
        RULE,
        '- شاي (3 قطعة × 1,500 ل.س) = 4,500 ل.س',
        '- رز (2 كرتونة × 24,000 ل.س) = 48,000 ل.س',
        '- بسكويت (2 قطعة - بونص مجاناً)',
        '',
        '[مر.مبيعات] عصير (1 قطعة) = -1,500 ل.س',
        RULE,
        'صافي الفاتورة: 51,000 ل.س',
        'الرصيد السابق: 10,000 ل.س',
        'الرصيد الإجمالي: 61,000 ل.س',
        'الدفعة: 20,000 ل.س',
        '*الرصيد المستحق: 41,000 ل.س*',
        RULE,
        'شكراً لتعاملكم',
        RULE,
        BRAND,
      ].join('\n'),
    );
  });

  it('leaves out the return block, the footer note and empty header lines', () => {
    const invoice = receiptInvoice({
      currency: 'USD',
      customerName: '',
      lines: [saleLine({ unit: 'kg', quantityMilli: 1500, soldUnitPriceMinor: 250 })],
      returns: [],
      previousBalanceMinor: -1000,
      paidMinor: 0,
    });
    expect(invoiceShareText(toInvoiceView(invoice), receiptCompany({ invoiceFooterNote: '  ' }))).toBe(
      [
        '*شركة النور*',
        'فاتورة مبيعات #1001',
        'DD1-1001',
        'التاريخ: 2025-05-01 11:05',
        RULE,
        '- شاي (1.500 كغ × $2.50) = $3.75',
        RULE,
        'صافي الفاتورة: $3.75',
        'الرصيد السابق: −$10.00',
        'الرصيد الإجمالي: −$6.25',
        'الدفعة: $0.00',
        '*الرصيد المستحق: −$6.25*',
        RULE,
        BRAND,
      ].join('\n'),
    );
  });

  it('numbers returns only once with a blank line before them', () => {
    const invoice = receiptInvoice({ returns: [returnLine(), returnLine({ productName: 'زيت' })] });
    const text = invoiceShareText(toInvoiceView(invoice), receiptCompany());
    expect(text).toContain('\n\n[مر.مبيعات] شاي (1 قطعة) = -1,000 ل.س\n[مر.مبيعات] زيت (1 قطعة)');
  });
});

function customer(overrides: Partial<Customer> = {}) {
  return {
    name: 'بقالية الأمل',
    area: 'شهبا',
    phone: '0933 123 456',
    currency: 'SYP' as const,
    balanceMinor: 41000,
    ...overrides,
  };
}

describe('customerStatementText', () => {
  const now = new Date('2025-05-02T22:30:00.000Z'); // already 3 May in the business zone

  it.each([
    [41000, '*الرصيد المستحق: 41,000 ل.س*'],
    [-2500, '*رصيد دائن لصالح المحل: 2,500 ل.س*'],
    [0, '*الرصيد المستحق: مسدد بالكامل (0)*'],
    [Number.NaN, '*الرصيد المستحق: مسدد بالكامل (0)*'],
    [0.4, '*الرصيد المستحق: مسدد بالكامل (0)*'],
  ])('balance %s → %s', (balanceMinor, line) => {
    const text = customerStatementText(
      { customer: customer({ balanceMinor }), companyName: 'شركة النور', companyPhone: '' },
      now,
    );
    expect(text.split('\n')[6]).toBe(line);
  });

  it('writes the full statement with the last invoice and voucher', () => {
    const text = customerStatementText(
      {
        customer: customer({ currency: 'USD', balanceMinor: 12345 }),
        companyName: '  ',
        companyPhone: ' 0944 000 111 ',
        lastInvoice: receiptInvoice(),
        lastVoucher: { amountMinor: 5000, currency: 'SYP', createdAt: '2025-05-02T06:00:00.000Z' },
        statementDate: '2025-05-02',
      },
      now,
    );
    expect(text).toBe(
      [
        '*Zelvora*',
        'كشف حساب زبون مختصر',
        'التاريخ: 2025-05-02',
        RULE,
        'اسم الزبون: بقالية الأمل (شهبا)',
        'العملة المعتمدة: دولار أمريكي (USD)',
        '*الرصيد المستحق: $123.45*',
        'آخر فاتورة: #1001 — صافي الفاتورة 51,000 ل.س — الدفعة 20,000 ل.س (2025-05-01 11:05)',
        'آخر دفعة مسجلة: 5,000 ل.س (2025-05-02 09:00)',
        'هاتف الإدارة: 0944 000 111',
        RULE,
        BRAND,
      ].join('\n'),
    );
  });

  it('takes today in the business zone, drops an empty area and an unpaid invoice payment', () => {
    const text = customerStatementText(
      {
        customer: customer({ area: ' ' }),
        companyName: 'شركة النور',
        companyPhone: '',
        lastInvoice: receiptInvoice({ paidMinor: 0 }),
      },
      now,
    );
    expect(text).toContain('التاريخ: 2025-05-03\n');
    expect(text).toContain('اسم الزبون: بقالية الأمل\n');
    expect(text).toContain('آخر فاتورة: #1001 — صافي الفاتورة 51,000 ل.س (2025-05-01 11:05)');
    expect(text).not.toContain('هاتف الإدارة');
  });
});

function fakeDevice(opens = true, copies = true) {
  return {
    open: vi.fn<ChatDevice['open']>(() => opens),
    copy: vi.fn<ChatDevice['copy']>(() => Promise.resolve(copies)),
  };
}

describe('chatLink and openChat', () => {
  const base = 'https://chat.example/';

  it.each([
    ['963933123456', 'أ b', 'https://chat.example/963933123456?text=%D8%A3%20b'],
    [undefined, 'x&y', 'https://chat.example/?text=x%26y'],
    ['963933123456', undefined, 'https://chat.example/963933123456'],
  ])('digits %s and text %s → %s', (digits, text, link) => {
    expect(chatLink(digits, text, base)).toBe(link);
    expect(chatLink(digits, text, 'https://chat.example')).toBe(link);
  });

  it('opens the full link when it is short enough', async () => {
    const device = fakeDevice();
    expect(await openChat('963933123456', 'مرحبا', device, base)).toBeUndefined();
    expect(device.open).toHaveBeenCalledWith(chatLink('963933123456', 'مرحبا', base));
    expect(device.copy).not.toHaveBeenCalled();
  });

  it('copies a long text and opens the chat without it', async () => {
    const device = fakeDevice();
    const text = 'ش'.repeat(400); // each letter takes six characters once encoded
    expect(chatLink('963933123456', text, base).length).toBeGreaterThan(MAX_CHAT_LINK_LENGTH);
    const outcome = await openChat('963933123456', text, device, base);
    expect(outcome?.message).toBe('الفاتورة طويلة — تم نسخ النص، الصقه مباشرة داخل محادثة واتساب.');
    expect(device.copy).toHaveBeenCalledWith(text);
    expect(device.open).toHaveBeenCalledWith('https://chat.example/963933123456');
  });

  it.each([
    [true, 'info', 'تعذّر فتح واتساب تلقائياً — تم نسخ نص الفاتورة للصقها يدوياً.'],
    [false, 'danger', 'تعذّر فتح نافذة واتساب — يرجى السماح بالنوافذ المنبثقة.'],
  ])('a refused window with copying %s tells %s', async (copies, tone, message) => {
    const device = fakeDevice(false, copies);
    expect(await openChat(undefined, 'نص', device, base)).toEqual({ tone, message });
    expect(device.copy).toHaveBeenCalledWith('نص');
  });

  it('does not claim a copy of a long text that could not be copied', async () => {
    const device = fakeDevice(true, false);
    const text = 'ش'.repeat(400);
    expect(await openChat(undefined, text, device, base)).toBeUndefined();
    expect(device.open).toHaveBeenCalledWith(chatLink(undefined, text, base));
  });
});

describe('shareCustomerStatement', () => {
  it.each([
    [undefined, '0933 123 456', '963933123456'],
    ['0944 123 456', '0933 123 456', '963944123456'],
    [undefined, '011 222 3333', undefined],
  ])('override %s, phone %s → %s', async (phoneOverride, phone, digits) => {
    const device = fakeDevice();
    const result = await shareCustomerStatement(
      {
        customer: customer({ phone }),
        companyName: 'شركة النور',
        companyPhone: '',
        ...(phoneOverride ? { phoneOverride } : {}),
      },
      device,
    );
    expect(result.normalizedPhone).toBe(digits);
    const opened = device.open.mock.calls[0]?.[0] ?? '';
    expect(opened).toContain(digits ? `/${digits}?text=` : '/?text=');
    expect(decodeURIComponent(opened.split('?text=')[1] ?? '')).toContain('كشف حساب زبون مختصر');
  });
});

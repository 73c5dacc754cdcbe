// The invoice log as a CSV file, one row per invoice.
import { businessDateOf, formatBusinessTime, type Invoice } from '../../../core/store';
import { dollars, writeCsv, type CsvCell } from './csv';

const HEADERS = [
  'رقم الفاتورة',
  'المرجع',
  'الحالة',
  'التاريخ',
  'الوقت',
  'اسم الزبون',
  'المنطقة',
  'المندوب',
  'العملة',
  'سعر الصرف المباع به',
  'إجمالي المبيعات',
  'المرتجعات',
  'صافي الفاتورة',
  'الرصيد السابق',
  'الرصيد الإجمالي',
  'الدفعة',
  'الرصيد المستحق',
  'المعادل المثبت (ل.س)',
  'المعادل المثبت ($)',
  'تعديل سعر',
];

const MISSING = '—';

function amount(minor: number, invoice: Invoice): CsvCell {
  return invoice.currency === 'USD' ? dollars(minor) : Math.round(minor);
}

function row(invoice: Invoice): CsvCell[] {
  return [
    invoice.invoiceNumber,
    invoice.invoiceCode || `#${invoice.invoiceNumber}`,
    invoice.status === 'voided' ? 'ملغاة' : 'مرسلة',
    invoice.businessDate || businessDateOf(invoice.createdAt) || MISSING,
    formatBusinessTime(invoice.createdAt) || MISSING,
    invoice.customerName,
    invoice.customerArea,
    invoice.driverName,
    invoice.currency,
    invoice.exchangeRateAtSale,
    amount(invoice.grossSalesMinor, invoice),
    amount(invoice.returnsTotalMinor, invoice),
    amount(invoice.netTotalMinor, invoice),
    amount(invoice.previousBalanceMinor, invoice),
    amount(invoice.totalBalanceBeforePaymentMinor, invoice),
    amount(invoice.paidMinor, invoice),
    amount(invoice.newBalanceDueMinor, invoice),
    invoice.equivalentSyp,
    dollars(invoice.equivalentUsdCents),
    invoice.hasPriceOverride ? 'نعم' : 'لا',
  ];
}

export function invoiceLogCsv(invoices: readonly Invoice[]): string {
  return writeCsv(HEADERS, invoices.map(row));
}

export function invoiceLogFileName(today: string): string {
  return `zelvora-invoices-${today}.csv`;
}

// Invoice numbers are counted per company on each device, starting at 1001; the code in front
// of the number tells the drivers apart.
import { metaKeys } from '../../store/metaKeys';

export const FIRST_INVOICE_NUMBER = 1001;

export const invoiceCounterKey = metaKeys.nextInvoiceNumber;

/** The number for the next invoice from the stored counter, and the counter to store after it. */
export function takeInvoiceNumber(stored: unknown): { invoiceNumber: number; nextCounter: number } {
  const value = typeof stored === 'string' && stored.trim() !== '' ? Number(stored) : stored;
  const invoiceNumber =
    typeof value === 'number' && Number.isFinite(value) && value >= FIRST_INVOICE_NUMBER
      ? Math.floor(value)
      : FIRST_INVOICE_NUMBER;
  return { invoiceNumber, nextCounter: invoiceNumber + 1 };
}

/** "D" + the last two letters or digits of the driver's id, then the number: D7F-1001. */
export function invoiceCode(driverId: string, invoiceNumber: number): string {
  const tail = driverId
    .replace(/[^A-Za-z0-9]/g, '')
    .slice(-2)
    .toUpperCase();
  return `D${tail === '' ? '01' : tail}-${invoiceNumber}`;
}

/** One saved draft per driver and customer. */
export function posDraftId(driverId: string, customerId: string): string {
  return `${driverId}_${customerId}`;
}

export const OVERRIDE_REASON_DEFAULT = 'تعديل ميداني';

export function invoiceSavedText(invoiceNumber: number, online: boolean): string {
  return online
    ? `تم حفظ الفاتورة #${invoiceNumber} وجاري إرسالها تلقائياً`
    : `تم حفظ الفاتورة #${invoiceNumber} على الجهاز وستُرسل فور عودة الاتصال`;
}

import { describe, expect, it } from 'vitest';
import { invoiceCode, invoiceCounterKey, invoiceSavedText, posDraftId, takeInvoiceNumber } from './numbering';

describe('takeInvoiceNumber', () => {
  it.each([
    ['no counter yet', undefined, 1001],
    ['an empty value', '', 1001],
    ['a stored text', '1042', 1042],
    ['a stored number', 1042, 1042],
    ['a fraction, rounded down', '1042.9', 1042],
    ['a counter below 1001', '17', 1001],
    ['a negative counter', -5, 1001],
    ['garbage', 'abc', 1001],
    ['not finite', 'Infinity', 1001],
    ['exactly 1001', '1001', 1001],
  ])('%s', (_, stored, invoiceNumber) => {
    expect(takeInvoiceNumber(stored)).toEqual({ invoiceNumber, nextCounter: invoiceNumber + 1 });
  });

  it('keys the counter by company', () => {
    expect(invoiceCounterKey('c-1')).toBe('next_invoice_number:c-1');
  });
});

describe('invoiceCode', () => {
  it.each([
    ['018f3a2c-7b1e-7c3d-9a2b-3c4d5e6f707f', 1001, 'D7F-1001'],
    ['user_a-b', 1002, 'DAB-1002'],
    ['x', 1003, 'DX-1003'],
    ['--__', 1004, 'D01-1004'],
    ['', 1005, 'D01-1005'],
    ['سائق٧ab', 1006, 'DAB-1006'],
  ])('%j with %s → %s', (driverId, number, code) => {
    expect(invoiceCode(driverId, number)).toBe(code);
  });
});

describe('drafts and notices', () => {
  it('names the draft by driver and customer', () => {
    expect(posDraftId('d-1', 'c-9')).toBe('d-1_c-9');
  });

  it.each([
    [true, 'تم حفظ الفاتورة #1001 وجاري إرسالها تلقائياً'],
    [false, 'تم حفظ الفاتورة #1001 على الجهاز وستُرسل فور عودة الاتصال'],
  ])('tells whether the invoice is on its way (online %s)', (online, text) => {
    expect(invoiceSavedText(1001, online)).toBe(text);
  });
});

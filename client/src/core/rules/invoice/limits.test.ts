import { describe, expect, it } from 'vitest';
import { invoiceLimitText } from './limits';

describe('invoiceLimitText', () => {
  it.each([
    ['TOO_MANY_LINES', 'لا يمكن أن تتجاوز الفاتورة 500 سطر'],
    ['TOO_MANY_RETURNS', 'لا يمكن أن تتجاوز مرتجعات الفاتورة 500 سطر'],
    ['LINE_QUANTITY_TOO_LARGE', 'الحد الأقصى للكمية في السطر الواحد هو 999,999'],
    ['CUSTOMER_NOT_FOUND', null],
    ['toString', null],
  ])('reads %s as %s', (code, text) => {
    expect(invoiceLimitText(code)).toBe(text);
  });
});

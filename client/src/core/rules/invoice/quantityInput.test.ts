import { describe, expect, it } from 'vitest';
import {
  QUANTITY_NOT_WHOLE,
  QUANTITY_REQUIRED,
  QUANTITY_TOO_LARGE,
  parseQuantityInput,
} from './quantityInput';

describe('parseQuantityInput', () => {
  it.each([
    ['12', 12],
    [' 007 ', 7],
    ['١٢', 12],
    ['۱۲۳', 123],
    ['\u200F5\u200E', 5],
    ['999999', 999999],
  ])('reads %j as %s', (text, value) => {
    expect(parseQuantityInput(text)).toEqual({ valid: true, value });
  });

  it.each([
    ['', QUANTITY_REQUIRED],
    ['  \u200F ', QUANTITY_REQUIRED],
    ['0', QUANTITY_REQUIRED],
    ['000', QUANTITY_REQUIRED],
    ['99999999999999999999', QUANTITY_REQUIRED],
    ['1.5', QUANTITY_NOT_WHOLE],
    ['1,000', QUANTITY_NOT_WHOLE],
    ['-3', QUANTITY_NOT_WHOLE],
    ['+3', QUANTITY_NOT_WHOLE],
    ['1e3', QUANTITY_NOT_WHOLE],
    ['ثلاثة', QUANTITY_NOT_WHOLE],
    ['1000000', QUANTITY_TOO_LARGE],
  ])('refuses %j', (text, reason) => {
    expect(parseQuantityInput(text)).toEqual({ valid: false, value: 0, reason });
  });

  it('states the line maximum in its message', () => {
    expect(QUANTITY_TOO_LARGE).toBe('الحد الأقصى للكمية في السطر الواحد هو 999,999');
  });
});

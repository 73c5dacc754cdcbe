import { describe, expect, it } from 'vitest';
import { needsShockConfirmation, rateChangePercent, rateTexts, readRate, stepRate } from './rateRules';
import {
  driverAccountFromForm,
  driverFormTexts,
  EMPTY_DRIVER_FORM,
  DEFAULT_VEHICLE,
} from '../drivers/driverForm';

describe('the typed exchange rate', () => {
  it.each([
    ['', { ok: false, message: rateTexts.empty }],
    ['سعر', { ok: false, message: rateTexts.notNumber }],
    ['99', { ok: false, message: rateTexts.tooLow }],
    ['10,000,001', { ok: false, message: rateTexts.tooHigh }],
    ['12,650', { ok: true, rate: 12_650 }],
    ['١٢٠٠٠', { ok: true, rate: 12_000 }],
  ])('%j reads as %o', (text, reading) => {
    expect(readRate(text)).toEqual(reading);
  });

  it.each([
    ['350', -500, 100],
    ['12000', 500, 12_500],
    ['abc', 100, 11_600],
    ['50', -100, 11_400],
    ['9999900', 500, 10_000_000],
  ])('steps %j by %d to %d', (text, step, rate) => {
    expect(stepRate(text, 11_500, step)).toBe(rate);
  });

  it.each([
    [12_650, 10, true],
    [12_600, 9.6, false],
    [10_350, -10, true],
  ])('guards a change to %d (%d %%): %s', (rate, percent, guarded) => {
    expect(rateChangePercent(rate, 11_500)).toBe(percent);
    expect(needsShockConfirmation(rate, 11_500)).toBe(guarded);
  });
});

describe('the new driver form', () => {
  const filled = { ...EMPTY_DRIVER_FORM, fullName: 'سامر', username: 'samer', password: 'secret1' };

  it.each([
    ['offline', filled, false, driverFormTexts.offline],
    ['a blank name', { ...filled, fullName: ' ' }, true, driverFormTexts.incomplete],
    ['five letters and a blank', { ...filled, password: 'abcde ' }, true, driverFormTexts.incomplete],
    [
      'a ceiling of 0',
      { ...filled, canOverridePrice: true, maxPercent: '0' },
      true,
      driverFormTexts.percentInvalid,
    ],
    [
      'a ceiling of 101',
      { ...filled, canOverridePrice: true, maxPercent: '101' },
      true,
      driverFormTexts.percentInvalid,
    ],
  ])('refuses %s', (_, form, online, message) => {
    expect(driverAccountFromForm(form, online)).toEqual({ ok: false, message });
  });

  it.each([
    ['override off', filled, null],
    ['an open ceiling', { ...filled, canOverridePrice: true, maxPercent: '' }, null],
    ['a ceiling of 12.6', { ...filled, canOverridePrice: true, maxPercent: '12.6' }, 13],
    ['a ceiling typed while override is off', { ...filled, maxPercent: 'abc' }, null],
  ])('sends %s as a ceiling of %s', (_, form, ceiling) => {
    const result = driverAccountFromForm(form, true);
    expect(result).toMatchObject({
      ok: true,
      account: { maxOverridePercent: ceiling, vehicleName: DEFAULT_VEHICLE },
    });
  });
});

import { describe, expect, it } from 'vitest';
import { checkCreditLimit } from './creditLimit';

describe('checkCreditLimit', () => {
  it.each([
    ['no limit', 900000, null, true, 0],
    ['an absent limit', 900000, undefined, true, 0],
    ['a limit that is not finite', 900000, Number.NaN, true, 0],
    ['a balance in the shop’s favour', -5000, 0, true, 0],
    ['a zero balance with a zero limit', 0, 0, true, 0],
    ['a balance at the limit', 50000, 50000, true, 0],
    ['a balance over the limit', 50001, 50000, false, 1],
    ['a limit of 0', 1, 0, false, 1],
    ['a negative limit', 100, -100, false, 200],
    ['a huge balance', Number.MAX_SAFE_INTEGER, -Number.MAX_SAFE_INTEGER, false, Number.MAX_SAFE_INTEGER],
  ])('%s', (_, balance, limit, valid, excessMinor) => {
    expect(checkCreditLimit(balance, limit)).toEqual({ valid, excessMinor });
  });
});

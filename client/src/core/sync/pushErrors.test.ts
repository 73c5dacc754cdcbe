import { describe, expect, it } from 'vitest';
import { backoffMs, classifyPushError, type BackendError, type PushErrorClass } from './pushErrors';

describe('classifyPushError', () => {
  const cases: [BackendError, PushErrorClass][] = [
    [{ message: 'READ_ONLY_IMPERSONATION: view only' }, 'pause'],
    [{ message: 'x', code: ' repair_session_required ' }, 'pause'],
    [{ code: 'SUPER_ADMIN_ONLY' }, 'pause'],
    // The pause test reads the message in its own letter case.
    [{ message: 'read_only_impersonation' }, 'transient'],
    [{ code: 'jwt_expired' }, 'sign_in'],
    [{ code: 'INVALID_TOKEN' }, 'sign_in'],
    [{ message: 'JWT expired' }, 'sign_in'],
    [{ message: 'invalid JWT: signature' }, 'sign_in'],
    [{ message: 'Authentication required' }, 'sign_in'],
    [{ message: 'request unauthorized by policy' }, 'sign_in'],
    [{ message: 'UNAUTHORIZED_PRICE_OVERRIDE', code: 'UNAUTHORIZED' }, 'permanent'],
    [{ message: 'price override: UNAUTHORIZED_PRICE_OVERRIDE' }, 'permanent'],
    [{ code: '23505', message: 'duplicate key' }, 'permanent'],
    [{ code: '22P02' }, 'permanent'],
    [{ code: '42501' }, 'permanent'],
    [{ code: 'P0001', message: 'currency_mismatch for customer' }, 'permanent'],
    [{ code: 'CUSTOMER_NOT_FOUND' }, 'permanent'],
    [{ code: '40001', message: 'could not serialize' }, 'transient'],
    [{ code: '57014' }, 'transient'],
    [{ message: 'TypeError: Failed to fetch', code: '' }, 'transient'],
    [{ message: 'ENDPOINT_TIMEOUT' }, 'transient'],
    [{}, 'transient'],
  ];
  it.each(cases)('%j is %s', (error, expected) => {
    expect(classifyPushError(error)).toBe(expected);
  });
});

describe('backoffMs', () => {
  it('doubles from 2 s and stays at 32 s', () => {
    expect([1, 2, 3, 4, 5, 6, 12].map(backoffMs)).toEqual([
      2_000, 4_000, 8_000, 16_000, 32_000, 32_000, 32_000,
    ]);
  });
});

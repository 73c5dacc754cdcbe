import { describe, expect, it } from 'vitest';
import { memoryStore } from '../testing/scriptedFetch';
import { createEndpointState, PREFERRED_ENDPOINT_KEY, PREFERRED_ENDPOINT_TTL_MS } from './preferredEndpoint';

const PROXY = 'https://proxy.test';
const BACKEND = 'https://backend.test';
const NOW = 1_700_000_000_000;

const record = (origin: unknown, ts: unknown) => JSON.stringify({ origin, ts });

function stateWith(session: string | undefined, local: string | undefined, endpoints = [PROXY, BACKEND]) {
  return createEndpointState({
    endpoints,
    session: memoryStore(session === undefined ? {} : { [PREFERRED_ENDPOINT_KEY]: session }),
    local: memoryStore(local === undefined ? {} : { [PREFERRED_ENDPOINT_KEY]: local }),
    now: () => NOW,
  });
}

describe('the preferred endpoint at load', () => {
  it.each([
    ['nothing stored', undefined, undefined, PROXY],
    ['a fresh record in sessionStorage', record(BACKEND, NOW - 1_000), undefined, BACKEND],
    ['a fresh record in localStorage only', undefined, record(BACKEND, NOW - 1_000), BACKEND],
    ['sessionStorage before localStorage', record(PROXY, NOW), record(BACKEND, NOW), PROXY],
    [
      'a record just under 15 minutes old',
      record(BACKEND, NOW - PREFERRED_ENDPOINT_TTL_MS + 1),
      undefined,
      BACKEND,
    ],
    ['a record of exactly 15 minutes', record(BACKEND, NOW - PREFERRED_ENDPOINT_TTL_MS), undefined, PROXY],
    [
      'a record 15 minutes and 1 ms old',
      record(BACKEND, NOW - PREFERRED_ENDPOINT_TTL_MS - 1),
      undefined,
      PROXY,
    ],
    ['an address outside the list', record('https://elsewhere.test', NOW), undefined, PROXY],
    ['a time that is not a number', record(BACKEND, String(NOW)), undefined, PROXY],
    ['text that is not JSON', 'https://backend.test', undefined, PROXY],
    ['JSON null', 'null', undefined, PROXY],
    ['a stale session record before a fresh local one', record(BACKEND, 0), record(BACKEND, NOW), BACKEND],
  ])('with %s prefers the right endpoint', (_, session, local, expected) => {
    expect(stateWith(session, local).preferred()).toBe(expected);
  });

  it('orders the preferred endpoint first, the rest in list order', () => {
    const third = 'https://third.test';
    const state = stateWith(record(third, NOW), undefined, [PROXY, BACKEND, third]);
    expect(state.order()).toEqual([third, PROXY, BACKEND]);
  });

  it('survives storages that throw', () => {
    const broken = {
      getItem: () => {
        throw new Error('blocked');
      },
      setItem: () => {
        throw new Error('blocked');
      },
      removeItem: () => undefined,
    };
    const state = createEndpointState({
      endpoints: [PROXY, BACKEND],
      session: broken,
      local: broken,
      now: () => NOW,
    });
    expect(state.preferred()).toBe(PROXY);
    state.setPreferred(BACKEND);
    expect(state.order()).toEqual([BACKEND, PROXY]);
  });
});

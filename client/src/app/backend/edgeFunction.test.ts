import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { scriptedFetch, type Step } from '../testing/scriptedFetch';
import { createEdgeFunctionCaller, type EdgeCallOptions } from './edgeFunction';
import { createEndpointState } from './preferredEndpoint';

const PROXY = 'https://proxy.test';
const BACKEND = 'https://backend.test';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup(steps: Step[], token: string | null = 'session-token') {
  const script = scriptedFetch(steps);
  const state = createEndpointState({
    endpoints: [PROXY, BACKEND],
    session: undefined,
    local: undefined,
    now: Date.now,
  });
  const getAccessToken = vi.fn(() => Promise.resolve(token));
  const call = createEdgeFunctionCaller({
    endpoints: state,
    proxy: PROXY,
    publishableKey: 'pk',
    fetch: script.fetch,
    getAccessToken,
    getDeviceId: () => 'zv-customer-device',
  });
  return { ...script, state, call, getAccessToken };
}

async function run<T>(pending: Promise<T>): Promise<T> {
  await vi.runAllTimersAsync();
  return pending;
}

const json = (status: number, body: unknown): Step => ({ status, body: JSON.stringify(body) });

const NETWORK = {
  ok: false,
  status: 0,
  error: { code: 'NETWORK_ERROR', message: 'تعذر الاتصال بالخادم — تحقق من اتصال الإنترنت وحاول مجدداً.' },
};

describe('callEdgeFunction results', () => {
  it.each([
    {
      name: 'a 200 with a body',
      step: json(200, { ok: true, driver: { id: 'd1' } }),
      expected: { ok: true, status: 200, data: { ok: true, driver: { id: 'd1' } } },
    },
    {
      name: 'a 200 with an empty body as an empty object',
      step: { status: 200, body: '' },
      expected: { ok: true, status: 200, data: {} },
    },
    {
      name: 'a JSON error with its code and message',
      step: json(401, { ok: false, error: { code: 'INVALID_CREDENTIALS', message: 'كلمة المرور خاطئة' } }),
      expected: {
        ok: false,
        status: 401,
        error: { code: 'INVALID_CREDENTIALS', message: 'كلمة المرور خاطئة' },
      },
    },
    {
      name: 'a 200 whose ok is false, with a code and no message',
      step: json(200, { ok: false, error: { code: 'DRIVER_LIMIT' } }),
      expected: {
        ok: false,
        status: 200,
        error: { code: 'DRIVER_LIMIT', message: 'تعذر إتمام العملية على الخادم.' },
      },
    },
    {
      name: 'an empty 500',
      step: { status: 500, body: '' },
      expected: {
        ok: false,
        status: 500,
        data: {},
        error: { code: 'HTTP_500', message: 'تعذر إتمام العملية على الخادم.' },
      },
    },
    {
      name: 'a body that is not JSON',
      step: { status: 200, body: '<html>gateway</html>', contentType: 'text/html' },
      expected: {
        ok: false,
        status: 200,
        error: { code: 'INVALID_JSON', message: 'استجابة غير متوقعة من الخادم.' },
      },
    },
    {
      name: 'an error that is not an object',
      step: json(403, { error: 'denied' }),
      expected: {
        ok: false,
        status: 403,
        error: { code: 'HTTP_403', message: 'تعذر إتمام العملية على الخادم.' },
      },
    },
  ])('answers $name', async ({ step, expected }) => {
    const t = setup([step]);
    expect(await run(t.call('manager-drivers', { action: 'update' }))).toMatchObject(expected);
  });
});

describe('callEdgeFunction requests', () => {
  it('sends the key, the device, the token and the JSON body', async () => {
    const t = setup([json(200, {})]);
    await run(t.call('manager-drivers', { action: 'create', full_name: 'سامر' }));
    expect(t.sent).toEqual([
      expect.objectContaining({
        url: `${PROXY}/functions/v1/manager-drivers`,
        method: 'POST',
        body: '{"action":"create","full_name":"سامر"}',
        headers: {
          apikey: 'pk',
          'x-zelvora-device': 'zv-customer-device',
          'content-type': 'application/json',
          authorization: 'Bearer session-token',
        },
      }),
    ]);
  });

  it.each([
    ['an anonymous call', { accessToken: null }, undefined, false],
    ['a given token', { accessToken: 'given' }, 'Bearer given', false],
    ['no session', {}, undefined, true],
  ] as [string, EdgeCallOptions, string | undefined, boolean][])(
    'with %s sends Authorization %s',
    async (_, options, authorization, asks) => {
      const t = setup([json(200, {})], null);
      await run(t.call('auth-login', {}, options));
      expect(t.sent[0]?.headers.authorization).toBe(authorization);
      expect(t.getAccessToken).toHaveBeenCalledTimes(asks ? 1 : 0);
    },
  );

  it('sends a GET without body or content type', async () => {
    const t = setup([json(200, { ok: true })]);
    await run(t.call('manager-drivers', { action: 'list' }, { method: 'get' }));
    expect(t.sent[0]).toMatchObject({ method: 'GET', body: undefined });
    expect(t.sent[0]?.headers['content-type']).toBeUndefined();
  });

  it('moves on after a 503 and prefers the endpoint that answered', async () => {
    const t = setup([503, json(200, { ok: true })]);
    expect(await run(t.call('manager-drivers', { action: 'update' }))).toMatchObject({ ok: true });
    expect(t.state.preferred()).toBe(BACKEND);
  });

  it('answers the last 503 when every endpoint is unavailable', async () => {
    const t = setup([503, { status: 503, body: '{"error":{"message":"مشغول"}}' }]);
    expect(await run(t.call('manager-drivers', { action: 'update' }))).toMatchObject({
      ok: false,
      status: 503,
      error: { code: 'HTTP_503', message: 'مشغول' },
    });
    expect(t.sent).toHaveLength(2);
  });

  it.each([
    { name: 'auth-login', body: {}, options: {}, retried: true },
    { name: 'manager-drivers', body: { action: 'list' }, options: {}, retried: true },
    { name: 'manager-drivers', body: { action: 'create' }, options: {}, retried: false },
    { name: 'manager-drivers', body: { action: 'create' }, options: { idempotent: true }, retried: true },
    { name: 'manager-drivers', body: { action: 'update' }, options: { method: 'GET' }, retried: true },
    { name: 'admin-tools', body: { action: 'repair_rpc' }, options: {}, retried: true },
    {
      name: 'admin-tools',
      body: { action: 'repair_rpc', rpc_name: 'apply_outbox_mutation_v1' },
      options: {},
      retried: true,
    },
    { name: 'admin-tools', body: { action: 'repair_rpc', rpc_name: 'other' }, options: {}, retried: false },
  ])(
    '$name $body after two network failures: late retry $retried',
    async ({ name, body, options, retried }) => {
      const t = setup(['fail', 'fail', ...(retried ? [json(200, { ok: true })] : [])]);
      const result = await run(t.call(name, body, options));
      expect(result.ok).toBe(retried);
      if (!retried) expect(result).toMatchObject(NETWORK);
      expect(t.sent.map((request) => request.url)).toEqual(
        [PROXY, BACKEND, ...(retried ? [PROXY] : [])].map((url) => `${url}/functions/v1/${name}`),
      );
    },
  );

  it('forgets a kept 503 when the next endpoint fails, and retries late', async () => {
    const t = setup([503, 'fail', json(200, { ok: true })]);
    expect(await run(t.call('auth-login', {}))).toMatchObject({ ok: true, status: 200 });
    expect(t.sent).toHaveLength(3);
  });

  it('times an attempt out after 12 s, body included', async () => {
    const t = setup(['hang', 'hang', 'hang']);
    const pending = t.call('auth-login', {});
    await vi.advanceTimersByTimeAsync(11_999);
    expect(t.sent).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.sent).toHaveLength(2);
    expect(await run(pending)).toMatchObject(NETWORK);
    expect(t.sent).toHaveLength(3);
  });

  it('stops and answers the network error when the caller aborts', async () => {
    const t = setup(['hang']);
    const controller = new AbortController();
    const pending = t.call('auth-login', {}, { signal: controller.signal });
    await vi.advanceTimersByTimeAsync(10);
    controller.abort();
    expect(await run(pending)).toMatchObject(NETWORK);
    expect(t.sent).toHaveLength(1);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStore, scriptedFetch, type Step } from '../testing/scriptedFetch';
import { createFailoverFetch } from './failoverFetch';
import { createEndpointState, PREFERRED_ENDPOINT_KEY } from './preferredEndpoint';

const PROXY = 'https://proxy.test';
const BACKEND = 'https://backend.test';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_700_000_000_000);
});
afterEach(() => vi.useRealTimers());

function setup(steps: Step[], endpoints = [PROXY, BACKEND], proxy = PROXY) {
  const script = scriptedFetch(steps);
  const session = memoryStore();
  const local = memoryStore();
  const state = createEndpointState({ endpoints, session, local, now: Date.now });
  const failoverFetch = createFailoverFetch({ endpoints: state, proxy, fetch: script.fetch });
  const preferredIn = (store: typeof session) =>
    (JSON.parse(store.values.get(PREFERRED_ENDPOINT_KEY) ?? '{}') as { origin?: string }).origin;
  return { ...script, state, failoverFetch, session, local, preferredIn };
}

/** The status, or the error text. */
function settle(pending: Promise<Response>): Promise<number | string> {
  return pending.then(
    (response) => response.status,
    (error: unknown) => (error instanceof Error ? error.message : String(error)),
  );
}

/** Settles the request while the fake clock runs to its end. */
async function outcome(pending: Promise<Response>): Promise<number | string> {
  const settled = settle(pending);
  await vi.runAllTimersAsync();
  return settled;
}

const since = (at: number) => at - 1_700_000_000_000;

describe('failoverFetch', () => {
  it.each([
    {
      name: '503 then 200 returns the 200 and prefers the other endpoint',
      steps: [503, 200] as Step[],
      expected: 200,
      urls: [PROXY, BACKEND],
      preferred: BACKEND,
    },
    {
      name: '503 twice returns the last 503 without a late retry',
      steps: [503, 503] as Step[],
      expected: 503,
      urls: [PROXY, BACKEND],
      preferred: PROXY,
    },
    {
      name: 'a 404 from the proxy is returned at once and makes it preferred',
      steps: [404] as Step[],
      expected: 404,
      urls: [PROXY],
      preferred: PROXY,
    },
    {
      name: 'a 500 ends the attempt without becoming preferred',
      steps: [500] as Step[],
      expected: 500,
      urls: [PROXY],
      preferred: PROXY,
    },
    {
      name: 'a network failure moves on to the next endpoint',
      steps: ['fail', 201] as Step[],
      expected: 201,
      urls: [PROXY, BACKEND],
      preferred: BACKEND,
    },
  ])('$name', async ({ steps, expected, urls, preferred }) => {
    const t = setup(steps);
    expect(await outcome(t.failoverFetch(`${PROXY}/rest/v1/products?select=*`))).toBe(expected);
    expect(t.sent.map((request) => request.url)).toEqual(
      urls.map((url) => `${url}/rest/v1/products?select=*`),
    );
    expect(t.state.preferred()).toBe(preferred);
    expect(t.remaining()).toBe(0);
  });

  it('stores the preferred endpoint with its time in both storages', async () => {
    const t = setup([503, 200]);
    await outcome(t.failoverFetch(`${PROXY}/rest/v1/products`));
    expect(t.preferredIn(t.session)).toBe(BACKEND);
    expect(t.preferredIn(t.local)).toBe(BACKEND);
    expect(JSON.parse(t.local.values.get(PREFERRED_ENDPOINT_KEY) ?? '')).toEqual({
      origin: BACKEND,
      ts: 1_700_000_000_000,
    });
  });

  it('starts from the preferred endpoint', async () => {
    const t = setup([200]);
    t.state.setPreferred(BACKEND);
    await outcome(t.failoverFetch(`${PROXY}/rest/v1/products`));
    expect(t.sent.map((request) => request.url)).toEqual([`${BACKEND}/rest/v1/products`]);
  });

  it.each([
    { path: '/rest/v1/customers', retried: false },
    { path: '/rest/v1/rpc/rpc_sync_visible_ids', retried: true },
    { path: '/rest/v1/rpc/rpc_sync_visible_ids?x=1', retried: true },
    { path: '/rest/v1/rpc/rpc_manager_amend_invoice', retried: false },
  ])('a POST to $path timing out on both endpoints: late retry $retried', async ({ path, retried }) => {
    const t = setup(['hang', 'hang', ...(retried ? (['hang'] as Step[]) : [])]);
    const result = await outcome(t.failoverFetch(`${PROXY}${path}`, { method: 'post', body: '{}' }));
    expect(result).toBe('ENDPOINT_TIMEOUT');
    const times = t.sent.map((request) => since(request.at));
    expect(t.sent.map((request) => request.url)).toEqual(
      [PROXY, BACKEND, ...(retried ? [PROXY] : [])].map((url) => url + path),
    );
    // Each attempt runs under its own 7.5 s time-out; the late retry waits 500 ms more.
    expect(times).toEqual([0, 7_500, ...(retried ? [15_500] : [])]);
    expect(t.sent.every((request) => request.method === 'POST' && request.body === '{}')).toBe(true);
  });

  it('retries a GET late once and answers the late response whatever its status', async () => {
    const t = setup(['fail', 'fail', 502]);
    expect(await outcome(t.failoverFetch(`${BACKEND}/rest/v1/products`))).toBe(502);
    expect(t.sent).toHaveLength(3);
    expect(t.sent[2]?.url).toBe(`${PROXY}/rest/v1/products`);
  });

  it('makes the proxy preferred when the late retry answers', async () => {
    const t = setup(['fail', 'fail', 200]);
    t.state.setPreferred(BACKEND);
    expect(await outcome(t.failoverFetch(`${PROXY}/auth/v1/user`))).toBe(200);
    expect(t.state.preferred()).toBe(PROXY);
  });

  it('fails with the last error when the late retry fails too', async () => {
    const t = setup(['fail', 'hang', 'fail']);
    expect(await outcome(t.failoverFetch(`${PROXY}/rest/v1/products`))).toBe('Failed to fetch');
  });

  it('makes no late retry without a proxy', async () => {
    const t = setup(['fail'], [BACKEND], '');
    expect(await outcome(t.failoverFetch(`${BACKEND}/rest/v1/products`))).toBe('Failed to fetch');
    expect(t.sent).toHaveLength(1);
  });

  it('tries a single endpoint once and then once more late', async () => {
    const t = setup(['fail', 200], [PROXY]);
    expect(await outcome(t.failoverFetch(`${PROXY}/rest/v1/products`))).toBe(200);
    expect(t.sent.map((request) => request.url)).toEqual([
      `${PROXY}/rest/v1/products`,
      `${PROXY}/rest/v1/products`,
    ]);
  });

  it.each([
    { path: '/functions/v1/auth-login', timeoutMs: 12_000 },
    { path: '/functions/v1/ai-assistant', timeoutMs: 42_000 },
    { path: '/functions/v1/tools-ai-excel', timeoutMs: 42_000 },
    { path: '/rest/v1/rpc/apply_outbox_mutation_v1', timeoutMs: 7_500 },
    { path: '/auth/v1/token?grant_type=refresh_token', timeoutMs: 7_500 },
  ])('gives $path a time-out of $timeoutMs ms', async ({ path, timeoutMs }) => {
    const t = setup(['hang', 200]);
    expect(await outcome(t.failoverFetch(`${PROXY}${path}`, { method: 'POST' }))).toBe(200);
    expect(since(t.sent[1]?.at ?? 0)).toBe(timeoutMs);
  });

  describe('caller abort', () => {
    it('is never retried and propagates its reason', async () => {
      const t = setup(['hang']);
      const controller = new AbortController();
      const settled = settle(t.failoverFetch(`${PROXY}/rest/v1/products`, { signal: controller.signal }));
      await vi.advanceTimersByTimeAsync(1_000);
      controller.abort(new Error('left the screen'));
      expect(await settled).toBe('left the screen');
      expect(t.sent).toHaveLength(1);
    });

    it('skips the late retry when it comes during the wait', async () => {
      const t = setup(['fail', 'fail']);
      const controller = new AbortController();
      const settled = settle(t.failoverFetch(`${PROXY}/rest/v1/products`, { signal: controller.signal }));
      await vi.advanceTimersByTimeAsync(100);
      controller.abort();
      expect(await settled).toBe('This operation was aborted');
      expect(t.sent).toHaveLength(2);
    });

    it('fails at once when it came before the request', async () => {
      const t = setup([]);
      const controller = new AbortController();
      controller.abort();
      expect(await outcome(t.failoverFetch(`${PROXY}/rest/v1/x`, { signal: controller.signal }))).toBe(
        'This operation was aborted',
      );
      expect(t.sent).toHaveLength(0);
    });
  });

  it('passes other addresses to the plain fetch', async () => {
    const t = setup([200]);
    expect(await outcome(t.failoverFetch('https://proxy.test.example/rest/v1/x'))).toBe(200);
    expect(await outcome(t.failoverFetch('/__zv_desktop.json'))).toMatch(/unscripted/);
    expect(t.sent.map((request) => request.url)).toEqual([
      'https://proxy.test.example/rest/v1/x',
      '/__zv_desktop.json',
    ]);
  });

  it('sends the body of a request object again to the next endpoint', async () => {
    const t = setup([503, 200]);
    const request = new Request(`${PROXY}/rest/v1/rpc/rpc_sync_visible_ids`, {
      method: 'POST',
      headers: { apikey: 'k' },
      body: '{"p_company_id":"c1"}',
    });
    expect(await outcome(t.failoverFetch(request))).toBe(200);
    expect(t.sent.map((sent) => [sent.method, sent.body, sent.headers.apikey])).toEqual([
      ['POST', '{"p_company_id":"c1"}', 'k'],
      ['POST', '{"p_company_id":"c1"}', 'k'],
    ]);
  });

  it('fails with NETWORK_UNREACHABLE when there is nothing to try', async () => {
    const script = scriptedFetch([]);
    const state = createEndpointState({
      endpoints: [PROXY],
      session: undefined,
      local: undefined,
      now: Date.now,
    });
    state.order = () => [];
    const failoverFetch = createFailoverFetch({ endpoints: state, proxy: '', fetch: script.fetch });
    expect(await outcome(failoverFetch(`${PROXY}/rest/v1/x`))).toBe('NETWORK_UNREACHABLE');
  });
});

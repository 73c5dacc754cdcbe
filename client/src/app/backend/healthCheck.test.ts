import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { scriptedFetch, type Step } from '../testing/scriptedFetch';
import { createHealthCheck } from './healthCheck';
import { createEndpointState } from './preferredEndpoint';

const PROXY = 'https://proxy.test';
const BACKEND = 'https://backend.test';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup(steps: Step[], overrides: { endpoints?: string[]; offline?: boolean; window?: boolean } = {}) {
  const script = scriptedFetch(steps);
  const endpoints = overrides.endpoints ?? [PROXY, BACKEND];
  const state = createEndpointState({ endpoints, session: undefined, local: undefined, now: Date.now });
  state.setPreferred(endpoints[endpoints.length - 1] ?? '');
  const check = createHealthCheck({
    endpoints: state,
    proxy: endpoints[0] ?? '',
    backend: endpoints[1] ?? '',
    publishableKey: 'pk',
    fetch: script.fetch,
    hasWindow: () => overrides.window ?? true,
    isOffline: () => overrides.offline ?? false,
  });
  return { ...script, state, check };
}

async function run(pending: Promise<void>) {
  await vi.runAllTimersAsync();
  await pending;
}

describe('checkEndpointHealth', () => {
  it.each([
    { name: 'a healthy proxy becomes preferred', steps: [200] as Step[], probes: [PROXY], preferred: PROXY },
    {
      name: 'a failing proxy hands over to a healthy backend',
      steps: [503, 200] as Step[],
      probes: [PROXY, BACKEND],
      preferred: BACKEND,
    },
    {
      name: 'a silent proxy is given up after 4 s',
      steps: ['hang', 200] as Step[],
      probes: [PROXY, BACKEND],
      preferred: BACKEND,
    },
    {
      name: 'two failures change nothing',
      steps: ['fail', 500] as Step[],
      probes: [PROXY, BACKEND],
      preferred: BACKEND,
    },
  ])('$name', async ({ steps, probes, preferred }) => {
    const t = setup(steps);
    t.state.setPreferred(BACKEND);
    await run(t.check());
    expect(t.sent.map((request) => request.url)).toEqual(probes.map((url) => `${url}/auth/v1/health`));
    expect(t.sent.every((request) => request.headers.apikey === 'pk')).toBe(true);
    expect(t.state.preferred()).toBe(preferred);
  });

  it('waits 4 s for the proxy', async () => {
    const t = setup(['hang', 200]);
    const pending = t.check();
    await vi.advanceTimersByTimeAsync(3_999);
    expect(t.sent).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await pending;
    expect(t.sent).toHaveLength(2);
  });

  it.each([
    ['one endpoint', { endpoints: [PROXY] }],
    ['the browser offline', { offline: true }],
    ['no window', { window: false }],
  ])('does nothing with %s', async (_, overrides) => {
    const t = setup([], overrides);
    await run(t.check());
    expect(t.sent).toHaveLength(0);
  });

  it('does nothing while a run is in progress', async () => {
    const t = setup(['hang', 200]);
    const first = t.check();
    await run(t.check());
    await run(first);
    expect(t.sent).toHaveLength(2);
  });
});

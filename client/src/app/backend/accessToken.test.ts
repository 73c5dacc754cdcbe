import { describe, expect, it, vi } from 'vitest';
import { createAccessTokenGetter, type TokenSource } from './accessToken';

const NOW = 1_700_000_000_000;
const session = (token: string, expiresAt?: number) => ({
  data: { session: { access_token: token, ...(expiresAt === undefined ? {} : { expires_at: expiresAt }) } },
});

function source(
  current: ReturnType<typeof session> | { data: { session: null } },
  refreshed?: Promise<unknown>,
) {
  return {
    getSession: vi.fn(() => Promise.resolve(current)),
    refreshSession: vi.fn(() => refreshed ?? Promise.resolve(session('fresh', NOW / 1000 + 3600))),
  } as unknown as TokenSource & { refreshSession: ReturnType<typeof vi.fn> };
}

describe('getAccessToken', () => {
  it('answers null without a session', async () => {
    expect(await createAccessTokenGetter(source({ data: { session: null } }), () => NOW)()).toBeNull();
  });

  it.each([
    ['expires well after the margin', NOW / 1000 + 60, 'old', 0],
    ['has no known expiry', undefined, 'old', 0],
    ['expires inside the margin', NOW / 1000 + 29, 'fresh', 1],
    ['has expired', NOW / 1000 - 100, 'fresh', 1],
  ])('a session that %s answers %s', async (_, expiresAt, expected, refreshes) => {
    const auth = source(session('old', expiresAt));
    expect(await createAccessTokenGetter(auth, () => NOW)()).toBe(expected);
    expect(auth.refreshSession).toHaveBeenCalledTimes(refreshes);
  });

  it('takes a margin', async () => {
    const auth = source(session('old', NOW / 1000 + 60));
    expect(await createAccessTokenGetter(auth, () => NOW)(120_000)).toBe('fresh');
  });

  it('shares one refresh between concurrent callers', async () => {
    let finish: (value: unknown) => void = () => undefined;
    const auth = source(session('old', NOW / 1000), new Promise((resolve) => (finish = resolve)));
    const getAccessToken = createAccessTokenGetter(auth, () => NOW);
    const answers = Promise.all([getAccessToken(), getAccessToken(), getAccessToken()]);
    await new Promise((resolve) => setTimeout(resolve, 0));
    finish(session('fresh', NOW / 1000 + 3600));
    expect(await answers).toEqual(['fresh', 'fresh', 'fresh']);
    expect(auth.refreshSession).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['fails', () => Promise.reject(new Error('offline'))],
    ['returns no session', () => Promise.resolve({ data: { session: null } })],
  ])('keeps the old token when the refresh %s', async (_, refreshed) => {
    const auth = source(session('old', NOW / 1000), refreshed());
    expect(await createAccessTokenGetter(auth, () => NOW)()).toBe('old');
  });
});

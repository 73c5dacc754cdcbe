// The access token for calls made outside the backend client, refreshed shortly before expiry.
// Concurrent callers share one refresh: a second refresh would spend the rotated refresh token.

interface SessionLike {
  access_token: string;
  expires_at?: number;
}

export interface TokenSource {
  getSession: () => Promise<{ data: { session: SessionLike | null } }>;
  refreshSession: () => Promise<{ data: { session: SessionLike | null } }>;
}

export const TOKEN_MARGIN_MS = 30_000;

export function createAccessTokenGetter(auth: TokenSource, now: () => number) {
  let refreshing: Promise<string | null> | undefined;

  function refresh(current: string): Promise<string | null> {
    refreshing ??= auth
      .refreshSession()
      .then(({ data }) => data.session?.access_token ?? current)
      .catch(() => current)
      .finally(() => {
        refreshing = undefined;
      });
    return refreshing;
  }

  return async function getAccessToken(marginMs = TOKEN_MARGIN_MS): Promise<string | null> {
    const { session } = (await auth.getSession()).data;
    if (!session) return null;
    const expiresAt = session.expires_at;
    if (typeof expiresAt === 'number' && Number.isFinite(expiresAt) && expiresAt * 1000 < now() + marginMs) {
      return refresh(session.access_token);
    }
    return session.access_token;
  };
}

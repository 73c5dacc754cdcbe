// A fetch that answers from a script, for the tests of the backend access.

/** A status with an optional body, a network failure, or no answer until the attempt is aborted. */
export type Step = number | { status: number; body?: string; contentType?: string } | 'fail' | 'hang';

export interface Sent {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | undefined;
  at: number;
}

export function scriptedFetch(steps: Step[], now: () => number = Date.now) {
  const sent: Sent[] = [];
  const queue = [...steps];
  const fetch = (input: RequestInfo | URL, init: RequestInit = {}): Promise<Response> => {
    const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
    const headers = Object.fromEntries(new Headers(init.headers).entries());
    let body: string | undefined;
    if (typeof init.body === 'string') body = init.body;
    else if (init.body instanceof ArrayBuffer) body = new TextDecoder().decode(init.body);
    sent.push({ url, method: init.method ?? 'GET', headers, body, at: now() });
    const step = queue.shift();
    if (step === undefined) return Promise.reject(new Error(`unscripted request to ${url}`));
    const signal = init.signal;
    if (signal?.aborted) return Promise.reject(signal.reason as Error);
    if (step === 'fail') return Promise.reject(new TypeError('Failed to fetch'));
    if (step === 'hang') {
      return new Promise((_, reject) => {
        signal?.addEventListener('abort', () => reject(signal.reason as Error), { once: true });
      });
    }
    const {
      status,
      body: text = '',
      contentType = 'application/json',
    } = typeof step === 'number' ? { status: step } : step;
    const nullBody = status === 204 || status === 304;
    return Promise.resolve(
      new Response(nullBody ? null : text, { status, headers: { 'content-type': contentType } }),
    );
  };
  return { fetch, sent, remaining: () => queue.length };
}

export function memoryStore(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial));
  return {
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
    removeItem: (key: string) => void values.delete(key),
    values,
  };
}

import type { SupabaseClient } from '@supabase/supabase-js';
import { describe, expect, it } from 'vitest';
import { supabaseBackend } from './supabaseBackend';

/** A query builder that records its calls and answers an error, as a refused connection does. */
function recordingClient(calls: string[]) {
  const builder = {
    eq: () => builder,
    is: () => builder,
    gte: () => builder,
    order: () => builder,
    range: () => builder,
    limit: () => builder,
    retry: (enabled: boolean) => {
      calls.push(`retry:${String(enabled)}`);
      return builder;
    },
    then: (resolve: (answer: unknown) => void) =>
      resolve({ data: null, error: { message: 'TypeError: Failed to fetch' } }),
  };
  return { from: () => ({ select: () => builder }) } as unknown as SupabaseClient;
}

describe('supabaseBackend', () => {
  it('reads a table once, leaving repeats to the failover fetch and the next sync', async () => {
    const calls: string[] = [];
    const backend = supabaseBackend(recordingClient(calls), () => Promise.resolve(null));
    const answer = await backend.select('companies', { columns: '*', eq: { id: 'c1' }, limit: 1 });
    expect(calls).toEqual(['retry:false']);
    expect(answer.error).toEqual({ message: 'TypeError: Failed to fetch' });
  });
});

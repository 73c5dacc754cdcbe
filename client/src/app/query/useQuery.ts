// The one live-query hook: a named read of core/store, re-run whenever a table it read changes.
import { useLiveQuery } from 'dexie-react-hooks';
import type { ZelvoraDatabase } from '../../core/store';
import { useStore } from './StoreContext';

export type StoreQuery<A extends readonly unknown[], T> = (db: ZelvoraDatabase, ...args: A) => Promise<T>;

const sameArguments = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((value, index) => Object.is(value, b[index]));

/**
 * The query's answer for exactly these arguments, or undefined while it is being read. A live
 * query keeps its last answer while the next one runs, so each answer carries the arguments it
 * was read for: an answer for other arguments still counts as loading, and a screen never acts
 * on another record's data.
 */
export function useQueryOn<A extends readonly unknown[], T>(
  db: ZelvoraDatabase,
  query: StoreQuery<A, T>,
  ...args: A
): T | undefined {
  const answer = useLiveQuery(
    async () => ({ args, value: await query(db, ...args) }),
    // The arguments are the dependencies: each one is compared, not the list.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [db, query, ...args],
  );
  return answer !== undefined && sameArguments(answer.args, args) ? answer.value : undefined;
}

/** `useQueryOn` over the application's database. */
export function useQuery<A extends readonly unknown[], T>(
  query: StoreQuery<A, T>,
  ...args: A
): T | undefined {
  return useQueryOn(useStore(), query, ...args);
}

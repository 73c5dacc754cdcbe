import { useLiveQuery } from 'dexie-react-hooks';
import type { Table } from 'dexie';

/**
 * One record by its key, live. A live query keeps its last answer while the next one runs, so
 * each answer carries the key it was read for: an answer for another key still counts as loading.
 */
export function useRecordById<T>(
  table: Table<T, string>,
  id: string,
): { record: T | null; loading: boolean } {
  const answer = useLiveQuery(
    async () => ({ id, record: id === '' ? null : ((await table.get(id)) ?? null) }),
    [table, id],
  );
  return answer?.id === id ? { record: answer.record, loading: false } : { record: null, loading: id !== '' };
}

// Reading one table of a company in pages, from a cursor when there is one. A read that stopped
// early says so, and its cursor must then stay where it was.
import type { Row, SyncBackend } from './backendPort';

export const PAGE_SIZE = 400;
export const MAX_PAGES = 25;
export const CURSOR_OVERLAP_MS = 2_000;

export interface TableRead {
  table: string;
  columns: string;
  companyId: string;
  cursor?: string | undefined;
  notDeletedOnly?: boolean | undefined;
  orderColumn?: string;
}

export interface TablePages {
  rows: Row[];
  complete: boolean;
}

function lowerBound(cursor: string | undefined): string | undefined {
  if (cursor === undefined) return undefined;
  const time = Date.parse(cursor);
  if (!Number.isFinite(time) || time <= 0) return undefined;
  return new Date(Math.max(0, time - CURSOR_OVERLAP_MS)).toISOString();
}

export async function readTablePages(backend: SyncBackend, read: TableRead): Promise<TablePages> {
  const bound = lowerBound(read.cursor);
  const orderColumn = read.orderColumn ?? 'updated_at';
  const rows: Row[] = [];
  for (let page = 0; page < MAX_PAGES; page += 1) {
    const answer = await backend
      .select(read.table, {
        columns: read.columns,
        eq: { company_id: read.companyId },
        ...(read.notDeletedOnly ? { isNull: ['deleted_at'] } : {}),
        ...(bound === undefined ? {} : { gte: { column: 'updated_at', value: bound } }),
        order: [
          { column: orderColumn, ascending: true },
          { column: 'id', ascending: true },
        ],
        range: { from: page * PAGE_SIZE, to: page * PAGE_SIZE + PAGE_SIZE - 1 },
      })
      .catch((error: unknown) => ({ data: null, error: { message: String(error) } }));
    if (answer.error || !Array.isArray(answer.data)) return { rows, complete: false };
    rows.push(...answer.data);
    if (answer.data.length < PAGE_SIZE) return { rows, complete: true };
  }
  return { rows, complete: false };
}

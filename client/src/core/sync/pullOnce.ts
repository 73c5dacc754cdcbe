// One pull of a company: every read is sent at once, then everything read is applied in one
// transaction, so a failure anywhere stores nothing and moves no cursor.
import { companyFromRow, metaKeys, type ZelvoraDatabase } from '../store';
import type { Answer, Row, SyncBackend } from './backendPort';
import { applyPull, type PulledData } from './pullApply';
import {
  CURSORED_TABLES,
  DAMAGED_ITEMS_LIMIT,
  INVOICE_COLUMNS,
  NOTIFICATIONS_LIMIT,
  NOT_DELETED_TABLES,
  PRUNE_INTERVAL_MS,
  type CursoredTable,
} from './pullTables';
import { errorMessage } from './pushErrors';
import { readTablePages } from './readTablePages';

export interface PullRequest {
  incremental: boolean;
  pruneDeleted: boolean;
}

export type PullResult = { ok: true; changedCount: number } | { ok: false; error: string };

export interface PullDeps {
  db: ZelvoraDatabase;
  backend: SyncBackend;
  now: () => number;
}

const failed = (error: string): PullResult => ({ ok: false, error });

async function readCursors(db: ZelvoraDatabase, companyId: string) {
  const common = (await db.meta.get(metaKeys.lastPulledAt(companyId)))?.value;
  const cursors: Partial<Record<CursoredTable, string>> = {};
  for (const table of CURSORED_TABLES) {
    const own = (await db.meta.get(metaKeys.lastPulledAt(companyId, table)))?.value;
    const cursor = own ?? common;
    if (cursor !== undefined) cursors[table] = cursor;
  }
  return cursors;
}

async function pruningDue(db: ZelvoraDatabase, companyId: string, request: PullRequest, now: number) {
  if (request.pruneDeleted || !request.incremental) return true;
  const last = Number((await db.meta.get(metaKeys.lastPrunedAt(companyId)))?.value);
  return !Number.isFinite(last) || now - last > PRUNE_INTERVAL_MS;
}

/** A single request's rows, or null when it failed. */
function rowsOf(answer: Answer<Row[]> | null): Row[] | null {
  return answer && !answer.error && Array.isArray(answer.data) ? answer.data : null;
}

const orNull = <T>(promise: Promise<T>) => promise.catch(() => null);

export async function pullOnce(deps: PullDeps, companyId: string, request: PullRequest): Promise<PullResult> {
  const { db, backend, now } = deps;
  try {
    const cursors = request.incremental ? await readCursors(db, companyId) : {};
    if ((await backend.getAccessToken()) === null) return failed('AUTH_SESSION_MISSING');

    const companyAnswer = await backend.select('companies', {
      columns: '*',
      eq: { id: companyId },
      limit: 1,
    });
    const companyRow = companyAnswer.data?.[0];
    if (companyAnswer.error) return failed(errorMessage(companyAnswer.error) || 'COMPANY_READ_FAILED');
    if (!companyRow) return failed('COMPANY_READ_FAILED');

    const prune = await pruningDue(db, companyId, request, now());
    const companyFilter = { company_id: companyId };
    const [users, tableReads, routePlan, damaged, notifications, visible] = await Promise.all([
      orNull(backend.select('user_profiles', { columns: '*', eq: companyFilter, isNull: ['deleted_at'] })),
      Promise.all(
        CURSORED_TABLES.map((table) =>
          readTablePages(backend, {
            table,
            columns: table === 'invoices' ? INVOICE_COLUMNS : '*',
            companyId,
            cursor: cursors[table],
            notDeletedOnly: NOT_DELETED_TABLES.has(table),
          }),
        ),
      ),
      readTablePages(backend, { table: 'route_plan_stops', columns: '*', companyId, orderColumn: 'weekday' }),
      orNull(
        backend.select('damaged_quarantine', {
          columns: '*',
          eq: companyFilter,
          order: [{ column: 'created_at', ascending: false }],
          limit: DAMAGED_ITEMS_LIMIT,
        }),
      ),
      orNull(
        backend.select('notifications', {
          columns: '*',
          eq: companyFilter,
          order: [{ column: 'created_at', ascending: false }],
          limit: NOTIFICATIONS_LIMIT,
        }),
      ),
      prune
        ? orNull(backend.rpc('rpc_sync_visible_ids', { p_company_id: companyId }))
        : Promise.resolve(null),
    ]);

    const visibleData = visible && !visible.error ? visible.data : null;
    const data: PulledData = {
      companyId,
      companyRow,
      company: companyFromRow(companyRow),
      users: rowsOf(users),
      tables: Object.fromEntries(
        CURSORED_TABLES.map((table, i) => [table, tableReads[i]]),
      ) as PulledData['tables'],
      cursors,
      routePlan,
      damaged: rowsOf(damaged),
      notifications: rowsOf(notifications),
      visible:
        typeof visibleData === 'object' && visibleData !== null && !Array.isArray(visibleData)
          ? (visibleData as Row)
          : null,
    };
    return { ok: true, changedCount: await applyPull(db, data, now) };
  } catch (error) {
    return failed(error instanceof Error && error.message ? error.message : 'PULL_ERROR');
  }
}

// The pull's paged read of one table: company filter, optional cursor with a 2 s overlap,
// order by the order column then id, ranges of 400 rows, at most 25 pages.
export const PAGE = 400;
const MAX_PAGES = 25;
const OVERLAP_MS = 2000;

export async function readTablePages(
  client,
  table,
  { columns = '*', companyId, cursor, nonDeletedOnly = false, orderColumn = 'updated_at' },
) {
  const bound = cursor ? new Date(Math.max(0, Date.parse(cursor) - OVERLAP_MS)).toISOString() : null;
  const rows = [];
  for (let page = 0; page < MAX_PAGES; page += 1) {
    let query = client.from(table).select(columns).eq('company_id', companyId);
    if (nonDeletedOnly) query = query.is('deleted_at', null);
    if (bound) query = query.gte('updated_at', bound);
    const { data, error } = await query
      .order(orderColumn, { ascending: true })
      .order('id', { ascending: true })
      .range(page * PAGE, page * PAGE + PAGE - 1);
    if (error) return { rows, complete: false, pages: page + 1, error };
    rows.push(...data);
    if (data.length < PAGE) return { rows, complete: true, pages: page + 1, bound };
  }
  return { rows, complete: false, pages: MAX_PAGES, bound };
}

export function latestInstant(rows) {
  return rows.reduce((latest, row) => (row.updated_at > latest ? row.updated_at : latest), '');
}

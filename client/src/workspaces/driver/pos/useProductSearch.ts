// The catalogue rows matching the group and the search text. Matching a long catalogue against
// a typed query can take longer than a keystroke may, so a search runs in time-boxed turns,
// shows what it has found so far between them, best fits first, and is dropped as soon as the
// query changes.
import { useEffect, useMemo, useState } from 'react';
import type { Product } from '../../../core/store';
import { ALL_GROUPS, visibleProducts } from './catalogueRows';
import { rankByQuery } from './productRank';

/** Products matched between looks at the clock. */
export const SEARCH_SLICE = 1000;
/** Work per turn before the page gets the thread back: half a frame. */
const TURN_BUDGET_MS = 8;

export interface ProductSearch {
  products: Product[];
  /** False while a search is still running through the catalogue. */
  complete: boolean;
}

interface Found {
  key: string;
  products: Product[];
  complete: boolean;
}

export function useProductSearch(
  catalogue: readonly Product[],
  groupId: string,
  query: string,
): ProductSearch {
  const searching = query.trim() !== '';
  const inGroup = useMemo(
    () => (groupId === ALL_GROUPS ? catalogue : visibleProducts(catalogue, groupId, '')),
    [catalogue, groupId],
  );
  const [found, setFound] = useState<Found | null>(null);

  useEffect(() => {
    if (!searching) return;
    let next = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const matches: Product[] = [];
    // Timers nested this deep wait at least 4 ms each, so a turn does as much as its budget allows.
    const turn = () => {
      const started = performance.now();
      const before = matches.length;
      do {
        const end = Math.min(next + SEARCH_SLICE, inGroup.length);
        matches.push(...visibleProducts(inGroup.slice(next, end), ALL_GROUPS, query));
        next = end;
      } while (next < inGroup.length && performance.now() - started < TURN_BUDGET_MS);
      const complete = next >= inGroup.length;
      if (complete || matches.length > before) {
        const ranked = rankByQuery(matches, query, (product) => product.name);
        setFound({ key: `${groupId}|${query}`, products: ranked, complete });
      }
      if (!complete) timer = setTimeout(turn, 0);
    };
    timer = setTimeout(turn, 0);
    return () => clearTimeout(timer);
  }, [inGroup, groupId, query, searching]);

  if (!searching) return { products: inGroup as Product[], complete: true };
  // A new catalogue is searched again; until then the rows found in the old one stay.
  if (found?.key !== `${groupId}|${query}`) return { products: [], complete: false };
  return { products: found.products, complete: found.complete };
}

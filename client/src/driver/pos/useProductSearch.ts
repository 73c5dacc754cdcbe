// The catalogue rows matching the group and the search text. Matching a long catalogue against
// a typed query takes longer than a keystroke may, so a search runs in slices between frames,
// shows what it has found so far, and is dropped as soon as the query changes.
import { useEffect, useMemo, useState } from 'react';
import type { Product } from '../../store';
import { ALL_GROUPS, visibleProducts } from './catalogueRows';

/** Products matched per slice: a few milliseconds of work. */
export const SEARCH_SLICE = 1000;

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
    const slice = () => {
      const end = Math.min(next + SEARCH_SLICE, inGroup.length);
      const before = matches.length;
      matches.push(...visibleProducts(inGroup.slice(next, end), ALL_GROUPS, query));
      next = end;
      const complete = next >= inGroup.length;
      if (complete || matches.length > before) {
        setFound({ key: `${groupId}|${query}`, products: [...matches], complete });
      }
      if (!complete) timer = setTimeout(slice, 0);
    };
    timer = setTimeout(slice, 0);
    return () => clearTimeout(timer);
  }, [inGroup, groupId, query, searching]);

  if (!searching) return { products: inGroup as Product[], complete: true };
  // A new catalogue is searched again; until then the rows found in the old one stay.
  if (found?.key !== `${groupId}|${query}`) return { products: [], complete: false };
  return { products: found.products, complete: found.complete };
}

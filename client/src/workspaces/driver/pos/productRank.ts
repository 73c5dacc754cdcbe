// The order of the products a search found: names holding a typed word as a whole word first,
// then names where it starts a word, then names holding it inside a word, and last the names
// found only by forgiving a slip. The search decides what matches; this only orders it.
import { toMatchForm } from '../../../map/search';

/** How one typed word sits in a name; lower is better. */
export const WordFit = { Whole: 0, Start: 1, Inside: 2, Slip: 3 } as const;
type Fit = (typeof WordFit)[keyof typeof WordFit];

const wordsOf = (form: string) => form.split(/[\s\-_]+/).filter((word) => word !== '');

function fitOf(typed: string, form: string, words: readonly string[]): Fit {
  if (words.includes(typed)) return WordFit.Whole;
  if (words.some((word) => word.startsWith(typed))) return WordFit.Start;
  if (form.includes(typed)) return WordFit.Inside;
  return WordFit.Slip;
}

/** Lower is better: the worst-fitting typed word first, then all of them together. */
export function searchRank(text: string, query: string): [worst: number, total: number] {
  const typed = wordsOf(toMatchForm(query));
  const form = toMatchForm(text);
  const words = wordsOf(form);
  let worst = 0;
  let total = 0;
  for (const word of typed) {
    const fit = fitOf(word, form, words);
    worst = Math.max(worst, fit);
    total += fit;
  }
  return [worst, total];
}

/** The same items, best fits first; equal fits keep their order. */
export function rankByQuery<T>(items: readonly T[], query: string, textOf: (item: T) => string): T[] {
  if (toMatchForm(query) === '') return [...items];
  const ranked = items.map((item, index) => ({ item, index, rank: searchRank(textOf(item), query) }));
  ranked.sort((a, b) => a.rank[0] - b.rank[0] || a.rank[1] - b.rank[1] || a.index - b.index);
  return ranked.map((entry) => entry.item);
}

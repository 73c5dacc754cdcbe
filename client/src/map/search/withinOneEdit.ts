/**
 * Whether b can be reached from a by at most one inserted, removed or replaced character, or by
 * swapping two neighbouring characters.
 */
export function withinOneEdit(a: string, b: string): boolean {
  const x = Array.from(a);
  const y = Array.from(b);
  if (Math.abs(x.length - y.length) > 1) return false;
  if (a === b) return true;
  if (x.length === y.length && differsBySwap(x, y)) return true;
  let i = 0;
  let j = 0;
  let edits = 0;
  while (i < x.length && j < y.length) {
    if (x[i] === y[j]) {
      i += 1;
      j += 1;
      continue;
    }
    edits += 1;
    if (edits > 1) return false;
    if (x.length >= y.length) i += 1;
    if (y.length >= x.length) j += 1;
  }
  return edits + (x.length - i) + (y.length - j) <= 1;
}

function differsBySwap(x: string[], y: string[]): boolean {
  const first = x.findIndex((char, index) => char !== y[index]);
  if (first < 0 || first + 1 >= x.length) return false;
  if (x[first] !== y[first + 1] || x[first + 1] !== y[first]) return false;
  return x.slice(first + 2).every((char, index) => char === y[first + 2 + index]);
}

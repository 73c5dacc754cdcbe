// Fails when two paths of the repository differ only by letter case, or two modules only by
// case and extension: on Windows and macOS an import may then load the other one.
import { execFileSync } from 'node:child_process';
import path from 'node:path';

/** Pairs of paths (files or folders) that are equal when case is ignored. */
export function caseOnlyPairs(files) {
  const seen = new Map();
  const pairs = [];
  for (const file of files) {
    const parts = file.split('/');
    for (let end = 1; end <= parts.length; end++) {
      // A module is imported without its extension, so App.tsx and app.ts collide too.
      const prefix = parts.slice(0, end).join('/');
      const key = (end === parts.length ? prefix.replace(/\.(tsx?|jsx?|mjs)$/, '') : prefix).toLowerCase();
      const known = seen.get(key);
      if (known === undefined) seen.set(key, prefix);
      else if (known !== prefix && !pairs.some(([a, b]) => a === known && b === prefix))
        pairs.push([known, prefix]);
    }
  }
  return pairs;
}

if (process.argv[1] === import.meta.filename) {
  const listed = execFileSync('git', ['ls-files', '--cached', '--others', '--exclude-standard', '-z'], {
    cwd: path.join(import.meta.dirname, '..', '..'),
    encoding: 'utf8',
  });
  const pairs = caseOnlyPairs(listed.split('\0').filter(Boolean));
  for (const [a, b] of pairs) console.error(`paths differ only by case: ${a} and ${b}`);
  if (pairs.length > 0) process.exit(1);
}

// Fails when two paths of the repository differ only by letter case: on Windows and macOS
// they name one file, so an import may load the other one.
import { execFileSync } from 'node:child_process';
import path from 'node:path';

/** Pairs of paths (files or folders) that are equal when case is ignored. */
export function caseOnlyPairs(files) {
  const seen = new Map();
  const pairs = [];
  for (const file of files) {
    const parts = file.split('/');
    for (let end = 1; end <= parts.length; end++) {
      const path = parts.slice(0, end).join('/');
      const key = path.toLowerCase();
      const known = seen.get(key);
      if (known === undefined) seen.set(key, path);
      else if (known !== path && !pairs.some(([a, b]) => a === known && b === path))
        pairs.push([known, path]);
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

export function caseOnlyPairs(files: readonly string[]): [string, string][];

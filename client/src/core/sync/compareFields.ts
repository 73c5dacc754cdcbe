// Unchanged rows are not written again, so live queries re-render only for real changes.

function comparable(value: unknown): unknown {
  return Array.isArray(value) ? value.join(',') : value;
}

export function differs<T extends object>(local: T, server: T, fields: readonly (keyof T)[]): boolean {
  return fields.some((field) => comparable(local[field]) !== comparable(server[field]));
}

/** The latest of the given instants, or undefined when none parses. */
export function latestInstant(values: readonly unknown[]): number | undefined {
  let latest: number | undefined;
  for (const value of values) {
    if (typeof value !== 'string') continue;
    const time = Date.parse(value);
    if (Number.isFinite(time) && (latest === undefined || time > latest)) latest = time;
  }
  return latest;
}

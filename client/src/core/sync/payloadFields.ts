// Reading the few payload fields the sync rules look at; payloads come from older versions of
// the client too, so both spellings of a field are accepted and anything else counts as absent.

export type Payload = Record<string, unknown>;

export function parsePayload(json: string): Payload | null {
  try {
    const value: unknown = JSON.parse(json);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Payload) : null;
  } catch {
    return null;
  }
}

/** A non-empty text field under either name. */
export function textField(payload: Payload | null, camel: string, snake?: string): string | undefined {
  for (const name of snake === undefined ? [camel] : [camel, snake]) {
    const value = payload?.[name];
    if (typeof value === 'string' && value !== '') return value;
  }
  return undefined;
}

export function listField(payload: Payload | null, name: string): Payload[] {
  const value = payload?.[name];
  return Array.isArray(value)
    ? value.filter((item): item is Payload => typeof item === 'object' && item !== null)
    : [];
}

/** Product ids named by the lines and returns of an invoice payload. */
export function invoiceProductIds(payload: Payload | null): string[] {
  const ids: string[] = [];
  for (const item of [...listField(payload, 'lines'), ...listField(payload, 'returns')]) {
    const id = textField(item, 'productId', 'product_id');
    if (id !== undefined) ids.push(id);
  }
  return ids;
}

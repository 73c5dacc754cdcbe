// The outbox entry the push is sending at this moment. The enqueue must not coalesce into it:
// the server may already be applying its payload.
let sendingEntryId: string | null = null;

export function markSending(entryId: string | null): void {
  sendingEntryId = entryId;
}

export function isBeingSent(entryId: string): boolean {
  return sendingEntryId === entryId;
}

// The cart kept per driver and customer so an interrupted invoice comes back. Drafts are a
// comfort: a draft that cannot be read or written is ignored rather than blocking the sale.
import type { InvoiceLine, InvoiceReturn, ZelvoraDatabase } from '../store';
import { posDraftId } from '../rules/invoice';
import { isCartEmpty, type Cart } from '../rules/invoice/cart';

export interface StoredDraft {
  cart: Cart;
  updatedAt: string;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const linesOf = <T>(value: unknown): T[] =>
  Array.isArray(value)
    ? (value.filter((item) => isRecord(item) && typeof item.productId === 'string') as T[])
    : [];

export function parseDraftPayload(payloadJson: string): Cart | null {
  try {
    const payload: unknown = JSON.parse(payloadJson);
    if (!isRecord(payload)) return null;
    return {
      lines: linesOf<InvoiceLine>(payload.lines),
      returns: linesOf<InvoiceReturn>(payload.returns),
      notes: typeof payload.notes === 'string' ? payload.notes : '',
    };
  } catch {
    return null;
  }
}

export async function readDraft(
  db: ZelvoraDatabase,
  driverId: string,
  customerId: string,
): Promise<StoredDraft | null> {
  try {
    const record = await db.posDrafts.get(posDraftId(driverId, customerId));
    const cart = record ? parseDraftPayload(record.payloadJson) : null;
    return record && cart ? { cart, updatedAt: record.updatedAt } : null;
  } catch {
    return null;
  }
}

export async function deleteDraft(db: ZelvoraDatabase, driverId: string, customerId: string): Promise<void> {
  try {
    await db.posDrafts.delete(posDraftId(driverId, customerId));
  } catch {
    // A draft left behind is rebuilt against the catalogue the next time it is read.
  }
}

/** An empty cart with blank notes removes the draft; anything else is stored with the time. */
export async function saveDraft(
  db: ZelvoraDatabase,
  driverId: string,
  customerId: string,
  cart: Cart,
  nowMs: number,
): Promise<void> {
  if (isCartEmpty(cart)) return deleteDraft(db, driverId, customerId);
  try {
    await db.posDrafts.put({
      id: posDraftId(driverId, customerId),
      payloadJson: JSON.stringify({ lines: cart.lines, returns: cart.returns, notes: cart.notes }),
      updatedAt: new Date(nowMs).toISOString(),
    });
  } catch {
    // The cart on screen stays as it is; the next change tries again.
  }
}

const MINUTE_MS = 60_000;
const HOUR_MS = 60 * MINUTE_MS;
const DAY_MS = 24 * HOUR_MS;

/** How old a draft is, in the words of the restore banner. */
export function draftAgeText(updatedAt: string, nowMs: number): string {
  const saved = Date.parse(updatedAt);
  const age = Number.isFinite(saved) ? Math.max(0, nowMs - saved) : 0;
  if (age < 2 * MINUTE_MS) return 'الآن';
  if (age < HOUR_MS) return `منذ ${Math.floor(age / MINUTE_MS)} د`;
  if (age < DAY_MS) return `منذ ${Math.floor(age / HOUR_MS)} س`;
  const days = Math.floor(age / DAY_MS);
  return days === 1 ? 'منذ يوم' : `منذ ${days} أيام`;
}

// The manager's two corrections of a posted invoice, carried out by the backend alone: nothing
// is written here or queued, the corrected invoice, balance and stock arrive with the pull.
import type { SyncBackend } from './backendPort';
import type { PullResult } from './pullOnce';

export interface AmendInvoiceRequest {
  companyId: string;
  invoiceId: string;
  newPaidMinor: number;
  notes: string;
  reason: string;
}

export interface VoidInvoiceRequest {
  companyId: string;
  invoiceId: string;
  reason: string;
}

/** `pulled` is false when the correction was made but the pull after it failed. */
export type CorrectionOutcome = { ok: true; pulled: boolean } | { ok: false; code: string; message: string };

export interface CorrectionDeps {
  backend: SyncBackend;
  pullIncremental: (companyId: string) => Promise<PullResult>;
}

/** A failure without a code of its own: a lost connection, a time-out, an unreadable answer. */
export const CORRECTION_FAILED = 'CORRECTION_FAILED';

function failure(error: unknown): { ok: false; code: string; message: string } {
  const fields = typeof error === 'object' && error !== null ? (error as Record<string, unknown>) : {};
  const code = typeof fields.code === 'string' ? fields.code.trim().toUpperCase() : '';
  const message = typeof fields.message === 'string' ? fields.message : '';
  return { ok: false, code: /^[A-Z][A-Z0-9_]*$/.test(code) ? code : CORRECTION_FAILED, message };
}

async function call(
  deps: CorrectionDeps,
  companyId: string,
  name: string,
  args: Record<string, unknown>,
): Promise<CorrectionOutcome> {
  let answer;
  try {
    answer = await deps.backend.rpc(name, args);
  } catch (error) {
    return failure(error);
  }
  if (answer.error) return failure(answer.error);
  const pulled = await deps.pullIncremental(companyId).catch(() => ({ ok: false }) as const);
  return { ok: true, pulled: pulled.ok };
}

export function amendInvoiceOnServer(
  deps: CorrectionDeps,
  request: AmendInvoiceRequest,
): Promise<CorrectionOutcome> {
  return call(deps, request.companyId, 'rpc_manager_amend_invoice', {
    p_company_id: request.companyId,
    p_invoice_id: request.invoiceId,
    p_new_paid_minor: Math.max(0, Math.round(request.newPaidMinor)),
    p_notes: request.notes,
    p_reason: request.reason.trim(),
  });
}

export function voidInvoiceOnServer(
  deps: CorrectionDeps,
  request: VoidInvoiceRequest,
): Promise<CorrectionOutcome> {
  return call(deps, request.companyId, 'rpc_manager_void_invoice', {
    p_company_id: request.companyId,
    p_invoice_id: request.invoiceId,
    p_reason: request.reason.trim(),
  });
}

import { describe, expect, it, vi } from 'vitest';
import {
  amendInvoiceOnServer,
  CORRECTION_FAILED,
  voidInvoiceOnServer,
  type CorrectionDeps,
} from './invoiceCorrections';
import type { PullResult } from './pullOnce';
import { memoryBackend } from './testing/memoryBackend';

function setUp(pull: PullResult | Error = { ok: true, changedCount: 1 }) {
  const server = memoryBackend({ userId: 'mgr' });
  const pullIncremental = vi.fn(() => (pull instanceof Error ? Promise.reject(pull) : Promise.resolve(pull)));
  const deps: CorrectionDeps = { backend: server.backend, pullIncremental };
  return { server, deps, pullIncremental };
}

const amend = {
  companyId: 'co',
  invoiceId: 'inv',
  newPaidMinor: 8_000.4,
  notes: 'نقداً',
  reason: '  وصل ناقص ',
};

describe('invoice corrections on the server', () => {
  it('send the procedures their arguments, then pull the company', async () => {
    const { server, deps, pullIncremental } = setUp();
    server.onRpc('rpc_manager_amend_invoice', () => Promise.resolve({ data: { ok: true }, error: null }));
    server.onRpc('rpc_manager_void_invoice', () => Promise.resolve({ data: { ok: true }, error: null }));
    expect(await amendInvoiceOnServer(deps, amend)).toEqual({ ok: true, pulled: true });
    expect(await voidInvoiceOnServer(deps, { companyId: 'co', invoiceId: 'inv', reason: ' خطأ ' })).toEqual({
      ok: true,
      pulled: true,
    });
    expect(server.calls).toEqual([
      {
        name: 'rpc_manager_amend_invoice',
        args: {
          p_company_id: 'co',
          p_invoice_id: 'inv',
          p_new_paid_minor: 8_000,
          p_notes: 'نقداً',
          p_reason: 'وصل ناقص',
        },
      },
      {
        name: 'rpc_manager_void_invoice',
        args: { p_company_id: 'co', p_invoice_id: 'inv', p_reason: 'خطأ' },
      },
    ]);
    expect(pullIncremental).toHaveBeenCalledTimes(2);
  });

  it('never sends a negative payment', async () => {
    const { server, deps } = setUp();
    server.onRpc('rpc_manager_amend_invoice', () => Promise.resolve({ data: {}, error: null }));
    await amendInvoiceOnServer(deps, { ...amend, newPaidMinor: -50 });
    expect(server.calls[0]?.args.p_new_paid_minor).toBe(0);
  });

  it.each([
    [
      'a refusal with its code',
      { message: 'INVOICE_ALREADY_VOIDED: inv', code: 'INVOICE_ALREADY_VOIDED' },
      'INVOICE_ALREADY_VOIDED',
    ],
    ['a code in lower case', { message: 'x', code: ' forbidden ' }, 'FORBIDDEN'],
    ['a database code', { message: 'constraint', code: '23505' }, CORRECTION_FAILED],
    ['no code at all', { message: 'TypeError: Failed to fetch' }, CORRECTION_FAILED],
  ])('answer %s as a code and pull nothing', async (_, error, code) => {
    const { server, deps, pullIncremental } = setUp();
    server.onRpc('rpc_manager_void_invoice', () => Promise.resolve({ data: null, error }));
    const outcome = await voidInvoiceOnServer(deps, { companyId: 'co', invoiceId: 'inv', reason: 'خطأ' });
    expect(outcome).toMatchObject({ ok: false, code });
    expect(pullIncremental).not.toHaveBeenCalled();
  });

  it('answer a thrown network failure as a failure, not a throw', async () => {
    const { server, deps } = setUp();
    server.onRpc('rpc_manager_void_invoice', () => Promise.reject(new Error('offline')));
    expect(
      await voidInvoiceOnServer(deps, { companyId: 'co', invoiceId: 'inv', reason: 'خطأ' }),
    ).toMatchObject({
      ok: false,
      code: CORRECTION_FAILED,
    });
  });

  it.each([
    ['fails', { ok: false, error: 'HTTP 500' } satisfies PullResult],
    ['throws', new Error('gone')],
  ])('count a correction made even when the pull after it %s', async (_, pull) => {
    const { server, deps } = setUp(pull);
    server.onRpc('rpc_manager_void_invoice', () => Promise.resolve({ data: {}, error: null }));
    expect(await voidInvoiceOnServer(deps, { companyId: 'co', invoiceId: 'inv', reason: 'خطأ' })).toEqual({
      ok: true,
      pulled: false,
    });
  });
});

// The manager's operations that only the backend can carry out, so they run online only:
// correcting an invoice (the result comes back with the pull) and creating a driver account.
import { useCallback, useMemo, type RefObject } from 'react';
import type { Company } from '../../core/store';
import { storeDriverAccount } from '../../core/actions/storeDriverAccount';
import type { WriteContext } from '../../core/actions/writeContext';
import type { ToastTone } from '../../ui/toastQueue';
import type { AppServices } from './services';
import { correctionRefusalText, managerOperationTexts as texts } from './managerOperationTexts';

export interface ManagerOperationState {
  activeCompany: Company | null;
  isOnline: boolean;
}

export interface NewDriverAccount {
  fullName: string;
  username: string;
  password: string;
  vehicleName: string;
  canOverridePrice: boolean;
  maxOverridePercent: number | null;
}

export type CreateDriverResult = { ok: true } | { ok: false; error: string };

interface ManagerOperationInput {
  services: AppServices;
  latest: RefObject<ManagerOperationState>;
  notify: (message: string, tone?: ToastTone) => void;
  /** Warns and answers true under a read-only support view. */
  guardReadOnly: () => boolean;
  markSynced: () => void;
  writeContext: () => WriteContext;
}

const MIN_REASON = 3;

function replyMessage(data: unknown): string | undefined {
  if (typeof data !== 'object' || data === null) return undefined;
  const { error, message } = data as { error?: unknown; message?: unknown };
  if (typeof message === 'string' && message !== '') return message;
  if (typeof error === 'object' && error !== null) {
    const inner = (error as { message?: unknown }).message;
    if (typeof inner === 'string' && inner !== '') return inner;
  }
  return typeof error === 'string' && error !== '' ? error : undefined;
}

export function useManagerOperations(input: ManagerOperationInput) {
  const { services, latest, notify, guardReadOnly, markSynced, writeContext } = input;

  const amendInvoice = useCallback(
    async (invoiceId: string, newPaidMinor: number, notes: string, reason: string): Promise<boolean> => {
      if (guardReadOnly()) return false;
      const { activeCompany, isOnline } = latest.current;
      if (reason.trim().length < MIN_REASON) {
        notify(texts.amendReasonShort, 'warn');
        return false;
      }
      if (!Number.isFinite(newPaidMinor) || newPaidMinor < 0) {
        notify(texts.amendAmountInvalid, 'warn');
        return false;
      }
      if (!isOnline || !activeCompany) {
        notify(texts.amendOffline, 'warn');
        return false;
      }
      const outcome = await services.sync.amendInvoice({
        companyId: activeCompany.id,
        invoiceId,
        newPaidMinor,
        notes,
        reason,
      });
      if (!outcome.ok) {
        notify(correctionRefusalText(outcome.code, texts.amendFailed), 'danger');
        return false;
      }
      if (outcome.pulled) markSynced();
      notify(texts.amended, 'success');
      return true;
    },
    [guardReadOnly, latest, markSynced, notify, services],
  );

  const voidInvoice = useCallback(
    async (invoiceId: string, reason: string): Promise<boolean> => {
      if (guardReadOnly()) return false;
      const { activeCompany, isOnline } = latest.current;
      if (reason.trim().length < MIN_REASON) {
        notify(texts.voidReasonShort, 'warn');
        return false;
      }
      if (!isOnline || !activeCompany) {
        notify(texts.voidOffline, 'warn');
        return false;
      }
      const outcome = await services.sync.voidInvoice({ companyId: activeCompany.id, invoiceId, reason });
      if (!outcome.ok) {
        notify(correctionRefusalText(outcome.code, texts.voidFailed), 'danger');
        return false;
      }
      if (outcome.pulled) markSynced();
      notify(texts.voided, 'success');
      return true;
    },
    [guardReadOnly, latest, markSynced, notify, services],
  );

  const createDriverAccount = useCallback(
    async (account: NewDriverAccount): Promise<CreateDriverResult> => {
      if (guardReadOnly()) return { ok: false, error: texts.driverReadOnly };
      const { activeCompany, isOnline } = latest.current;
      if (!activeCompany) return { ok: false, error: texts.driverNoCompany };
      if (!isOnline) return { ok: false, error: texts.driverOffline };
      const fullName = account.fullName.trim();
      const result = await services.callEdgeFunction('manager-drivers', {
        action: 'create',
        company_id: activeCompany.id,
        full_name: fullName,
        username: account.username.trim(),
        password: account.password,
        vehicle_name: account.vehicleName.trim(),
        can_override_price: account.canOverridePrice,
        max_override_percent: account.maxOverridePercent,
        can_add_customers: true,
      });
      const driver = result.ok ? (result.data as { driver?: unknown } | null)?.driver : undefined;
      if (!result.ok || typeof driver !== 'object' || driver === null) {
        const message = result.ok ? replyMessage(result.data) : result.error.message;
        return { ok: false, error: message ?? texts.driverFailed };
      }
      await storeDriverAccount(writeContext(), { row: driver });
      notify(texts.driverCreated(fullName), 'success');
      return { ok: true };
    },
    [guardReadOnly, latest, notify, services, writeContext],
  );

  return useMemo(
    () => ({ amendInvoice, voidInvoice, createDriverAccount }),
    [amendInvoice, voidInvoice, createDriverAccount],
  );
}

export type ManagerOperations = ReturnType<typeof useManagerOperations>;

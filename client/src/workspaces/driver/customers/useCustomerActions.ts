// The customer actions as the screens call them: read-only guard, the write, a push, a toast.
import { useCallback } from 'react';
import { useApp } from '../../../app/session/AppContext';
import { READ_ONLY_IMPERSONATION } from '../../../core/actions/writeContext';
import {
  createQuickCustomer,
  customerAddedText,
  type QuickCustomerInput,
} from '../../../core/actions/createQuickCustomer';
import {
  recordDriverPaymentVoucher,
  voucherSavedText,
  type VoucherInput,
} from '../../../core/actions/recordDriverPaymentVoucher';
import {
  shopRequestSentText,
  submitShopRequest,
  type ShopRequestInput,
} from '../../../core/actions/submitShopRequest';
import {
  GPS_RESTORED_TEXT,
  GPS_UNDO_LABEL,
  gpsUpdatedText,
  updateCustomerGps,
  type GpsInput,
} from '../../../core/actions/updateCustomerGps';

export function useCustomerActions() {
  const { guardReadOnly, writeContext, quickPush, notify } = useApp();

  const guarded = useCallback(
    async <I, R>(action: (context: ReturnType<typeof writeContext>, input: I) => Promise<R>, input: I) => {
      if (guardReadOnly()) throw new Error(READ_ONLY_IMPERSONATION);
      const result = await action(writeContext(), input);
      quickPush();
      return result;
    },
    [guardReadOnly, quickPush, writeContext],
  );

  const recordVoucher = useCallback(
    async (input: VoucherInput) => {
      const voucher = await guarded(recordDriverPaymentVoucher, input);
      notify(voucherSavedText(voucher.customerName), 'success');
      return voucher;
    },
    [guarded, notify],
  );

  const sendShopRequest = useCallback(
    async (input: ShopRequestInput) => {
      const request = await guarded(submitShopRequest, input);
      notify(shopRequestSentText(request.name), 'success');
      return request;
    },
    [guarded, notify],
  );

  const addCustomer = useCallback(
    async (input: QuickCustomerInput) => {
      const customer = await guarded(createQuickCustomer, input);
      notify(customerAddedText(customer.name), 'success');
      return customer;
    },
    [guarded, notify],
  );

  const moveShop = useCallback(
    async (input: GpsInput) => {
      if (guardReadOnly()) return;
      const update = await updateCustomerGps(writeContext(), input);
      if (!update) return;
      quickPush();
      const { previous } = update;
      const undo = previous
        ? {
            label: GPS_UNDO_LABEL,
            onAction: () => {
              if (guardReadOnly()) return;
              void updateCustomerGps(writeContext(), { customerId: input.customerId, ...previous }).then(
                (restored) => {
                  if (!restored) return;
                  quickPush();
                  notify(GPS_RESTORED_TEXT, 'info');
                },
              );
            },
          }
        : undefined;
      notify(gpsUpdatedText(update.customerName), 'success', undo);
    },
    [guardReadOnly, notify, quickPush, writeContext],
  );

  return { recordVoucher, sendShopRequest, addCustomer, moveShop };
}

// The customer actions as the screens call them: the write through the context, then a toast.
// A refusal throws its code; the screens turn it into a sentence.
import { useCallback } from 'react';
import { useApp } from '../../../app/session/AppContext';
import { READ_ONLY } from '../../../core/actions/writeContext';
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
import { customerText } from './customerTexts';
import { errorText } from './errorText';

export function useCustomerActions() {
  const { runWrite, notify } = useApp();

  const recordVoucher = useCallback(
    async (input: VoucherInput) => {
      const voucher = await runWrite(recordDriverPaymentVoucher, input);
      notify(voucherSavedText(voucher.customerName), 'success');
      return voucher;
    },
    [notify, runWrite],
  );

  const sendShopRequest = useCallback(
    async (input: ShopRequestInput) => {
      const request = await runWrite(submitShopRequest, input);
      notify(shopRequestSentText(request.name), 'success');
      return request;
    },
    [notify, runWrite],
  );

  const addCustomer = useCallback(
    async (input: QuickCustomerInput) => {
      const customer = await runWrite(createQuickCustomer, input);
      notify(customerAddedText(customer.name), 'success');
      return customer;
    },
    [notify, runWrite],
  );

  const moveShop = useCallback(
    async (input: GpsInput) => {
      const { customerName, previous } = await runWrite(updateCustomerGps, input);
      const undo = previous
        ? {
            label: GPS_UNDO_LABEL,
            onAction: () => {
              runWrite(updateCustomerGps, { customerId: input.customerId, ...previous }).then(
                () => notify(GPS_RESTORED_TEXT, 'info'),
                (failure: unknown) => {
                  // The read-only refusal has told the user already.
                  if (failure instanceof Error && failure.message === READ_ONLY) return;
                  notify(errorText(failure, customerText.relocateFailed), 'danger');
                },
              );
            },
          }
        : undefined;
      notify(gpsUpdatedText(customerName), 'success', undo);
    },
    [notify, runWrite],
  );

  return { recordVoucher, sendShopRequest, addCustomer, moveShop };
}

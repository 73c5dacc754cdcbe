// The driver's customers: the tab, the voucher dialog for other openers, and the write actions.
export { CustomersTab, type CustomersTabProps } from './CustomersTab';
export { VoucherDialog, type VoucherDialogProps } from './VoucherDialog';
export { mayAddShops, mayCollect, mayRelocateShops } from '../../../core/rules/permissions';
export { COLLECTION_DISABLED_TEXT } from './errorText';
export { dialablePhone } from './dialablePhone';
export {
  recordDriverPaymentVoucher,
  CUSTOMER_NOT_FOUND,
  INVALID_AMOUNT,
} from '../../../core/actions/recordDriverPaymentVoucher';
export { submitShopRequest } from '../../../core/actions/submitShopRequest';
export { updateCustomerGps } from '../../../core/actions/updateCustomerGps';
export { createQuickCustomer } from '../../../core/actions/createQuickCustomer';
export { useCustomerActions } from './useCustomerActions';

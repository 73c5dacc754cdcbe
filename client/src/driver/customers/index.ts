// The driver's customers: the tab, the voucher dialog for other openers, and the write actions.
export { CustomersTab, type CustomersTabProps } from './CustomersTab';
export { VoucherDialog, type VoucherDialogProps } from './VoucherDialog';
export { mayAddShops, mayCollect, mayRelocateShops } from './permissions';
export { COLLECTION_DISABLED_TEXT } from './errorText';
export { dialablePhone } from './dialablePhone';
export { recordDriverPaymentVoucher, CUSTOMER_NOT_FOUND, INVALID_AMOUNT } from './recordDriverPaymentVoucher';
export { submitShopRequest } from './submitShopRequest';
export { updateCustomerGps } from './updateCustomerGps';
export { createQuickCustomer } from './createQuickCustomer';
export { useCustomerActions } from './useCustomerActions';

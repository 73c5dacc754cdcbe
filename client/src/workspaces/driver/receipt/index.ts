// The receipt, its printing and sharing, and the printer settings of the device.
export { InvoiceReceipt, type InvoiceReceiptProps } from './InvoiceReceipt';
export { PrinterSettings } from './PrinterSettings';
export { renderThermalReceipt, type ThermalRaster } from './thermalRaster';
export { normalizeChatPhone } from './chatPhone';
export { chatLink, openChat, browserChatDevice, type ChatDevice, type ChatOutcome } from './chatLink';
export { invoiceShareText } from './invoiceShareText';
export {
  customerStatementText,
  shareCustomerStatement,
  type CustomerStatementInput,
  type StatementShare,
} from './customerStatement';
export { THERMAL_WIDTH_KEY, BT_COMPAT_MODE_KEY } from './paperSettings';

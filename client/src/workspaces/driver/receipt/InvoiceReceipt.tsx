// The receipt serves both workspaces and lives in app/receipt; this name stays for the driver's screens.
export { InvoiceReceipt, type InvoiceReceiptProps } from '../../../app/receipt/InvoiceReceipt';

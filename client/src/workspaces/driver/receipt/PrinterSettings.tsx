// Printer settings live beside the shared receipt in app/receipt; this name stays for the driver's screens.
export { PrinterSettings } from '../../../app/receipt/PrinterSettings';

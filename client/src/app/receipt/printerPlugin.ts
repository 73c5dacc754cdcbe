// The Bluetooth printer plugin of the Android wrapper. Every call is optional: an older wrapper
// may lack some, and the desktop host and browsers have none.
import { nativePlugin } from '../nativeWrapper';

export const PRINTER_PLUGIN = 'ThermalPrinter';

export interface PrinterChoice {
  address: string;
  name: string;
  widthPx: number;
  compatMode: boolean;
}

export interface PairedPrinter {
  address: string;
  name: string;
  isDefault?: boolean;
  looksLikePrinter?: boolean;
}

export interface RasterPrintRequest {
  packedMonoBase64: string;
  heightPx: number;
  imageBase64: string;
  widthPx: number;
  invoiceNumber: number;
  compatMode: boolean;
}

export interface ThermalPrinterPlugin {
  printReceiptRaster: (request: RasterPrintRequest) => Promise<unknown>;
  ensurePermission: () => Promise<{ granted?: boolean }>;
  getBluetoothStatus: () => Promise<{ defaultPrinter?: Partial<PrinterChoice> | null }>;
  listPairedPrinters: () => Promise<{ printers?: PairedPrinter[] }>;
  saveDefaultPrinter: (choice: PrinterChoice) => Promise<unknown>;
  testPrint: (request: { address: string; widthPx: number; compatMode: boolean }) => Promise<unknown>;
}

export type PrinterPlugin = Partial<ThermalPrinterPlugin>;

export function printerPlugin(win: object = globalThis): PrinterPlugin | undefined {
  return nativePlugin<ThermalPrinterPlugin>(PRINTER_PLUGIN, win);
}

/** False only when the plugin answers that the permission was refused. */
export async function bluetoothPermitted(plugin: PrinterPlugin): Promise<boolean> {
  if (!plugin.ensurePermission) return true;
  const answer = await plugin.ensurePermission();
  return answer?.granted !== false;
}

/** An error's own message when it has one, else the fallback sentence. */
export function errorMessage(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message.trim() === '' ? fallback : message;
}

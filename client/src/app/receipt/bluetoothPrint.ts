// Printing a receipt on the paired thermal printer through the wrapper's plugin.
import { errorMessage, bluetoothPermitted, type PrinterPlugin } from './printerPlugin';
import { receiptText } from './receiptTexts';
import type { ThermalRaster } from './thermalRaster';

export interface BluetoothPrintJob {
  plugin: PrinterPlugin;
  widthPx: number;
  invoiceNumber: number;
  compatMode: boolean;
  render: (widthPx: number) => Promise<ThermalRaster>;
  /** Where a wrapper without raster printing sends the receipt instead. */
  systemPrint: () => void;
}

export type PrintOutcome = { ok: true; message: string } | { ok: false; message: string } | { ok: 'system' };

export async function printOnBluetooth(job: BluetoothPrintJob): Promise<PrintOutcome> {
  const { plugin } = job;
  if (!plugin.printReceiptRaster) {
    job.systemPrint();
    return { ok: 'system' };
  }
  try {
    if (!(await bluetoothPermitted(plugin))) return { ok: false, message: receiptText.bluetoothPermission };
    const raster = await job.render(job.widthPx);
    await plugin.printReceiptRaster({
      packedMonoBase64: raster.packedMonoBase64,
      heightPx: raster.heightPx,
      imageBase64: raster.imageBase64,
      widthPx: raster.widthPx,
      invoiceNumber: job.invoiceNumber,
      compatMode: job.compatMode,
    });
    return { ok: true, message: receiptText.bluetoothDone };
  } catch (error) {
    return { ok: false, message: errorMessage(error, receiptText.bluetoothFailed) };
  }
}

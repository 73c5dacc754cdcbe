// What the printer settings ask of the wrapper's plugin, as plain functions the screen wires up.
import { knownThermalWidth, type ThermalWidth } from './paperSettings';
import { bluetoothPermitted, errorMessage, type PairedPrinter, type PrinterPlugin } from './printerPlugin';
import { receiptText } from './receiptTexts';

const s = receiptText.settings;

export interface SettingsStatus {
  tone: 'info' | 'success' | 'danger';
  message: string;
}

export interface ChosenPrinter {
  address: string;
  name: string;
}

export function printerLabel(printer: ChosenPrinter): string {
  return printer.name.trim() || printer.address;
}

export interface SavedPrinterState {
  printer: ChosenPrinter;
  widthPx?: ThermalWidth;
  compatMode?: boolean;
  status: SettingsStatus;
}

/** The default printer the wrapper remembers, when it has one. */
export async function readSavedPrinter(
  plugin: PrinterPlugin | undefined,
): Promise<SavedPrinterState | undefined> {
  if (!plugin?.getBluetoothStatus) return undefined;
  try {
    const saved = (await plugin.getBluetoothStatus())?.defaultPrinter;
    const address = typeof saved?.address === 'string' ? saved.address.trim() : '';
    if (!saved || address === '') return undefined;
    const printer = { address, name: typeof saved.name === 'string' ? saved.name : '' };
    const widthPx = knownThermalWidth(saved.widthPx);
    return {
      printer,
      ...(widthPx === undefined ? {} : { widthPx }),
      ...(typeof saved.compatMode === 'boolean' ? { compatMode: saved.compatMode } : {}),
      status: { tone: 'success', message: `${s.defaultPrinter}${printerLabel(printer)}` },
    };
  } catch {
    return undefined;
  }
}

export interface PairedSearch {
  status: SettingsStatus;
  printers: PairedPrinter[];
  /** The device to select when none is chosen yet. */
  preselect?: PairedPrinter;
}

export async function findPairedPrinters(plugin: PrinterPlugin | undefined): Promise<PairedSearch> {
  if (!plugin?.listPairedPrinters)
    return { status: { tone: 'info', message: s.findWithoutPlugin }, printers: [] };
  try {
    if (!(await bluetoothPermitted(plugin))) {
      return { status: { tone: 'danger', message: s.findPermission }, printers: [] };
    }
    const listed = (await plugin.listPairedPrinters())?.printers;
    const printers = (Array.isArray(listed) ? listed : []).filter(
      (printer) => typeof printer?.address === 'string' && printer.address !== '',
    );
    if (printers.length === 0) return { status: { tone: 'info', message: s.noneFound }, printers };
    const preselect =
      printers.find((printer) => printer.isDefault) ?? printers.find((printer) => printer.looksLikePrinter);
    return {
      status: { tone: 'info', message: s.found(printers.length) },
      printers,
      ...(preselect ? { preselect } : {}),
    };
  } catch (error) {
    return { status: { tone: 'danger', message: errorMessage(error, s.readFailed) }, printers: [] };
  }
}

export interface PrinterDefaults {
  printer: ChosenPrinter;
  widthPx: ThermalWidth;
  compatMode: boolean;
}

/** Stores the printer with the paper and compatibility settings as the wrapper's default. */
export async function saveDefaultPrinter(
  plugin: PrinterPlugin | undefined,
  defaults: PrinterDefaults,
): Promise<SettingsStatus | undefined> {
  if (!plugin?.saveDefaultPrinter) return undefined;
  try {
    await plugin.saveDefaultPrinter({
      ...defaults.printer,
      widthPx: defaults.widthPx,
      compatMode: defaults.compatMode,
    });
    return undefined;
  } catch (error) {
    return { tone: 'danger', message: errorMessage(error, s.testFailed) };
  }
}

export async function runTestPrint(
  plugin: PrinterPlugin | undefined,
  request: { address: string; widthPx: ThermalWidth; compatMode: boolean },
  onSending: (status: SettingsStatus) => void = () => undefined,
): Promise<SettingsStatus> {
  if (!plugin?.testPrint) return { tone: 'info', message: s.testWithoutPlugin };
  try {
    if (!(await bluetoothPermitted(plugin))) return { tone: 'danger', message: s.testPermission };
    onSending({ tone: 'info', message: s.testSending });
    await plugin.testPrint(request);
    return { tone: 'success', message: s.testDone };
  } catch (error) {
    return { tone: 'danger', message: errorMessage(error, s.testFailed) };
  }
}

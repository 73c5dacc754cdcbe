// The printer part of the device settings: thermal paper width, and inside the Android wrapper
// the compatibility mode, the paired printers and a test print.
import { Check } from 'lucide-react';
import { useEffect, useState } from 'react';
import { windowStorage } from '../browserStorage';
import { useApp } from '../session/AppContext';
import { Button, useBusyAction } from '../../ui';
import {
  readCompatMode,
  readThermalWidth,
  writeCompatMode,
  writeThermalWidth,
  type ThermalWidth,
} from './paperSettings';
import type { PairedPrinter } from './printerPlugin';
import { isNativeWrapper } from '../nativeWrapper';
import { printerPlugin } from './printerPlugin';
import {
  findPairedPrinters,
  printerLabel,
  readSavedPrinter,
  runTestPrint,
  saveDefaultPrinter,
  type ChosenPrinter,
  type SettingsStatus,
} from './printerSettingsActions';
import { receiptText } from './receiptTexts';

const s = receiptText.settings;
const WIDTHS: { width: ThermalWidth; label: string }[] = [
  { width: 384, label: receiptText.paper['58mm'] },
  { width: 576, label: receiptText.paper['80mm'] },
];

export function PrinterSettings() {
  const { notify } = useApp();
  const storage = windowStorage('localStorage');
  const [plugin] = useState(() => printerPlugin());
  const [native] = useState(() => isNativeWrapper());
  const [widthPx, setWidthPx] = useState<ThermalWidth>(() => readThermalWidth(storage));
  const [compatMode, setCompatMode] = useState(() => readCompatMode(storage));
  const [status, setStatus] = useState<SettingsStatus>({
    tone: 'info',
    message: native ? s.statusNative : s.statusDesktop,
  });
  const [printers, setPrinters] = useState<PairedPrinter[]>([]);
  const [selected, setSelected] = useState<string>('');
  const [saved, setSaved] = useState<ChosenPrinter | null>(null);

  useEffect(() => {
    let live = true;
    void readSavedPrinter(plugin).then((state) => {
      if (!live || !state) return;
      setSaved(state.printer);
      setSelected((current) => current || state.printer.address);
      setStatus(state.status);
      if (state.widthPx !== undefined) {
        setWidthPx(state.widthPx);
        writeThermalWidth(storage, state.widthPx);
      }
      if (state.compatMode !== undefined) {
        setCompatMode(state.compatMode);
        writeCompatMode(storage, state.compatMode);
      }
    });
    return () => {
      live = false;
    };
  }, [plugin, storage]);

  const keepDefaults = async (next: { widthPx: ThermalWidth; compatMode: boolean }) => {
    if (!saved) return;
    const failure = await saveDefaultPrinter(plugin, { printer: saved, ...next });
    if (failure) setStatus(failure);
  };

  const chooseWidth = (next: ThermalWidth) => {
    setWidthPx(next);
    writeThermalWidth(storage, next);
    notify(
      `${s.paperNotice}${next === 576 ? receiptText.paper['80mm'] : receiptText.paper['58mm']}`,
      'success',
    );
    void keepDefaults({ widthPx: next, compatMode });
  };

  const toggleCompat = (on: boolean) => {
    setCompatMode(on);
    writeCompatMode(storage, on);
    void keepDefaults({ widthPx, compatMode: on });
  };

  const search = useBusyAction(async () => {
    const found = await findPairedPrinters(plugin);
    setStatus(found.status);
    setPrinters(found.printers);
    if (found.preselect) setSelected((current) => current || (found.preselect?.address ?? ''));
  });

  const choose = useBusyAction(async (printer: PairedPrinter) => {
    const chosen = { address: printer.address, name: printer.name };
    setSelected(printer.address);
    const failure = await saveDefaultPrinter(plugin, { printer: chosen, widthPx, compatMode });
    if (failure) {
      setStatus(failure);
      return;
    }
    setSaved(chosen);
    setStatus({ tone: 'success', message: `${s.chosen}${printerLabel(chosen)}` });
    notify(s.savedNotice(printerLabel(chosen)), 'success');
  });

  const testPrint = useBusyAction(async () => {
    const address = selected || saved?.address || '';
    setStatus(await runTestPrint(plugin, { address, widthPx, compatMode }, setStatus));
  });

  return (
    <section className="flex flex-col gap-3" aria-label={s.paperTitle}>
      <div className="flex flex-col gap-2">
        <span className="font-bold">{s.paperTitle}</span>
        <div role="radiogroup" aria-label={s.paperTitle} className="flex gap-2">
          {WIDTHS.map(({ width, label }) => (
            <button
              key={width}
              type="button"
              role="radio"
              aria-checked={widthPx === width}
              onClick={() => chooseWidth(width)}
              className={`min-h-11 flex-1 rounded-xl border text-sm font-bold ${
                widthPx === width
                  ? 'border-brand-deep bg-brand-soft text-brand-deep'
                  : 'border-border-hairline bg-bg-subtle text-ink-secondary'
              }`}
            >
              {label}
            </button>
          ))}
        </div>
      </div>
      {native ? (
        <label className="flex min-h-11 items-center gap-2">
          <input
            type="checkbox"
            checked={compatMode}
            onChange={(event) => toggleCompat(event.target.checked)}
            className="h-5 w-5 accent-brand-deep"
          />
          <span>{s.compatMode}</span>
        </label>
      ) : null}
      <p
        role={status.tone === 'danger' ? 'alert' : 'status'}
        className={`rounded-xl p-3 text-xs font-bold ${
          status.tone === 'danger' ? 'bg-danger-soft text-danger' : 'bg-bg-subtle text-ink-secondary'
        }`}
      >
        {status.message}
      </p>
      <div className="flex flex-wrap gap-2">
        <Button size="sm" variant="secondary" disabled={search.busy} onClick={() => void search.run()}>
          {s.findPrinters}
        </Button>
        <Button size="sm" variant="outline" disabled={testPrint.busy} onClick={() => void testPrint.run()}>
          {s.testPrint}
        </Button>
      </div>
      {printers.length === 0 ? null : (
        <ul aria-label={s.pairedList} className="flex flex-col gap-2">
          {printers.map((printer) => (
            <li key={printer.address}>
              <button
                type="button"
                aria-pressed={selected === printer.address}
                disabled={choose.busy}
                onClick={() => void choose.run(printer)}
                className={`flex min-h-11 w-full items-center gap-2 rounded-xl border p-3 text-start ${
                  selected === printer.address ? 'border-brand-deep bg-brand-soft' : 'border-border-hairline'
                }`}
              >
                <span className="min-w-0 flex-1">
                  <span className="block font-bold">{printerLabel(printer)}</span>
                  <span className="zv-num block text-xs text-ink-muted" dir="ltr">
                    {printer.address}
                  </span>
                </span>
                {saved?.address === printer.address ? (
                  <span className="inline-flex items-center gap-1 text-xs font-bold text-brand-deep">
                    <Check className="h-4 w-4" aria-hidden="true" />
                    {s.chosenMark}
                  </span>
                ) : null}
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppContext, type AppContextValue } from '../session/AppContext';
import { PRINTER_PLUGIN, type PrinterPlugin } from './printerPlugin';
import { findPairedPrinters, readSavedPrinter, runTestPrint } from './printerSettingsActions';
import { PrinterSettings } from './PrinterSettings';

const FIND_WITHOUT_PLUGIN =
  'الطابعة الحرارية عبر البلوتوث متاحة في تطبيق أندرويد — على ويندوز اطبع مباشرة من أي فاتورة.';

beforeEach(() => localStorage.clear());

afterEach(() => {
  cleanup();
  delete (globalThis as { Capacitor?: unknown }).Capacitor;
});

function insideWrapper(plugin: PrinterPlugin | undefined) {
  (globalThis as { Capacitor?: unknown }).Capacitor = {
    isNativePlatform: () => true,
    Plugins: plugin ? { [PRINTER_PLUGIN]: plugin } : {},
  };
}

const refused = () => Promise.resolve({ granted: false });
const granted = () => Promise.resolve({ granted: true });

describe('readSavedPrinter', () => {
  it.each([
    [
      { address: 'AA:01', name: 'XP-58', widthPx: 576, compatMode: true },
      'الطابعة المعتمدة: XP-58',
      576,
      true,
    ],
    [{ address: 'AA:01', name: ' ', widthPx: 500 }, 'الطابعة المعتمدة: AA:01', undefined, undefined],
  ])('adopts %j', async (defaultPrinter, message, widthPx, compatMode) => {
    const state = await readSavedPrinter({ getBluetoothStatus: () => Promise.resolve({ defaultPrinter }) });
    expect(state?.status.message).toBe(message);
    expect(state?.widthPx).toBe(widthPx);
    expect(state?.compatMode).toBe(compatMode);
  });

  it.each([
    ['no plugin', undefined],
    ['no status call', {}],
    ['no default', { getBluetoothStatus: () => Promise.resolve({ defaultPrinter: null }) }],
    ['a blank address', { getBluetoothStatus: () => Promise.resolve({ defaultPrinter: { address: ' ' } }) }],
    ['a failing call', { getBluetoothStatus: () => Promise.reject(new Error('off')) }],
  ])('adopts nothing with %s', async (_case, plugin) => {
    expect(await readSavedPrinter(plugin)).toBeUndefined();
  });
});

describe('findPairedPrinters', () => {
  const printers = [
    { address: 'AA:01', name: 'سماعة', looksLikePrinter: false },
    { address: 'AA:02', name: 'MTP-II', looksLikePrinter: true },
  ];

  it.each([
    ['no plugin', undefined, FIND_WITHOUT_PLUGIN, undefined],
    [
      'a refusal',
      { ensurePermission: refused, listPairedPrinters: () => Promise.resolve({ printers }) },
      'يرجى السماح بصلاحية البلوتوث (الأجهزة القريبة) للاتصال بالطابعة',
      undefined,
    ],
    [
      'no devices',
      { listPairedPrinters: () => Promise.resolve({ printers: [] }) },
      'لا توجد طابعات مقترنة — أقرن الطابعة أولاً من إعدادات البلوتوث في الهاتف',
      undefined,
    ],
    [
      'a printer-like device',
      { ensurePermission: granted, listPairedPrinters: () => Promise.resolve({ printers }) },
      'تم العثور على 2 جهاز مقترن — اختر الطابعة للاعتماد',
      'AA:02',
    ],
    [
      'a default device',
      {
        listPairedPrinters: () =>
          Promise.resolve({ printers: [{ ...printers[0]!, isDefault: true }, printers[1]!] }),
      },
      'تم العثور على 2 جهاز مقترن — اختر الطابعة للاعتماد',
      'AA:01',
    ],
    ['a read error', { listPairedPrinters: () => Promise.reject(new Error('BT_OFF')) }, 'BT_OFF', undefined],
    [
      'a silent read error',
      { listPairedPrinters: () => Promise.reject(new Error(' ')) },
      'تعذّر قراءة أجهزة البلوتوث — تأكد من تشغيل البلوتوث',
      undefined,
    ],
  ])('with %s', async (_case, plugin, message, preselect) => {
    const found = await findPairedPrinters(plugin);
    expect(found.status.message).toBe(message);
    expect(found.preselect?.address).toBe(preselect);
  });
});

describe('runTestPrint', () => {
  const request = { address: 'AA:02', widthPx: 384 as const, compatMode: false };

  it.each([
    [
      'no plugin',
      undefined,
      'الطباعة التجريبية عبر البلوتوث متاحة في تطبيق أندرويد — للطباعة على ويندوز افتح أي فاتورة واضغط طباعة.',
      false,
    ],
    [
      'a refusal',
      { ensurePermission: refused, testPrint: () => Promise.resolve({}) },
      'يرجى السماح بصلاحية البلوتوث (الأجهزة القريبة) قبل الطباعة.',
      false,
    ],
    [
      'success',
      { ensurePermission: granted, testPrint: () => Promise.resolve({}) },
      'تمت طباعة إيصال الاختبار بنجاح',
      true,
    ],
    ['an error', { testPrint: () => Promise.reject(new Error('NO_PAPER')) }, 'NO_PAPER', true],
    [
      'a bare failure',
      { testPrint: () => Promise.reject(new Error('')) },
      'تعذّر الاتصال بالطابعة — تأكد أنها مشغّلة وقريبة',
      true,
    ],
  ])('with %s', async (_case, plugin, message, sent) => {
    const onSending = vi.fn();
    expect((await runTestPrint(plugin, request, onSending)).message).toBe(message);
    if (sent)
      expect(onSending).toHaveBeenCalledWith({
        tone: 'info',
        message: 'جاري إرسال إيصال الاختبار إلى الطابعة الحرارية...',
      });
    else expect(onSending).not.toHaveBeenCalled();
  });
});

function mountSettings() {
  const notify = vi.fn();
  render(
    <AppContext value={{ notify } as unknown as AppContextValue}>
      <PrinterSettings />
    </AppContext>,
  );
  return notify;
}

describe('PrinterSettings', () => {
  it('on the desktop stores the paper width and points to the print dialog', async () => {
    const notify = mountSettings();
    expect(screen.getByRole('status').textContent).toBe(
      'الطباعة متاحة مباشرة من أي فاتورة عبر طابعة النظام أو PDF',
    );
    expect(screen.queryByRole('checkbox')).toBeNull();
    expect(screen.getByRole('radio', { name: '58 مم' }).getAttribute('aria-checked')).toBe('true');

    fireEvent.click(screen.getByRole('radio', { name: '80 مم' }));
    expect(localStorage.getItem('zv_thermal_width_px')).toBe('576');
    expect(notify).toHaveBeenCalledWith('تم ضبط قياس الورق الحراري على 80 مم', 'success');

    fireEvent.click(screen.getByRole('button', { name: 'بحث عن طابعات مقترنة' }));
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe(FIND_WITHOUT_PLUGIN));
  });

  it('inside the wrapper adopts the saved printer and saves a newly chosen one with the settings', async () => {
    const saveDefaultPrinter = vi.fn(() => Promise.resolve({}));
    insideWrapper({
      getBluetoothStatus: () =>
        Promise.resolve({
          defaultPrinter: { address: 'AA:01', name: 'XP-58', widthPx: 576, compatMode: true },
        }),
      ensurePermission: granted,
      listPairedPrinters: () =>
        Promise.resolve({
          printers: [
            { address: 'AA:01', name: 'XP-58', isDefault: true },
            { address: 'AA:02', name: 'MTP-II', looksLikePrinter: true },
          ],
        }),
      saveDefaultPrinter,
    });
    const notify = mountSettings();
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('الطابعة المعتمدة: XP-58'));
    expect(localStorage.getItem('zv_thermal_width_px')).toBe('576');
    expect(localStorage.getItem('zv_bt_compat_mode')).toBe('1');
    expect(
      screen.getByRole<HTMLInputElement>('checkbox', { name: 'وضع التوافق للطابعات الصينية' }).checked,
    ).toBe(true);

    fireEvent.click(screen.getByRole('button', { name: 'بحث عن طابعات مقترنة' }));
    const list = await screen.findByRole('list', { name: 'الأجهزة المقترنة' });
    expect(within(list).getAllByText('معتمدة')).toHaveLength(1);

    fireEvent.click(within(list).getByRole('button', { name: /MTP-II/ }));
    await waitFor(() => expect(notify).toHaveBeenCalledWith('تم حفظ «MTP-II» كطابعة افتراضية', 'success'));
    expect(saveDefaultPrinter).toHaveBeenLastCalledWith({
      address: 'AA:02',
      name: 'MTP-II',
      widthPx: 576,
      compatMode: true,
    });
    expect(screen.getByRole('status').textContent).toBe('تم اعتماد الطابعة: MTP-II');
    expect(within(within(list).getByRole('button', { name: /MTP-II/ })).getByText('معتمدة')).toBeTruthy();

    fireEvent.click(screen.getByRole('checkbox'));
    expect(localStorage.getItem('zv_bt_compat_mode')).toBe('0');
    await waitFor(() =>
      expect(saveDefaultPrinter).toHaveBeenLastCalledWith({
        address: 'AA:02',
        name: 'MTP-II',
        widthPx: 576,
        compatMode: false,
      }),
    );
  });

  it('inside a wrapper without the printer plugin keeps the native status and refuses the test print', async () => {
    insideWrapper(undefined);
    mountSettings();
    expect(screen.getByRole('status').textContent).toBe('جاهزة للاتصال بالطابعة الحرارية عبر البلوتوث');
    fireEvent.click(screen.getByRole('button', { name: 'طباعة تجريبية' }));
    await waitFor(() =>
      expect(screen.getByRole('status').textContent).toBe(
        'الطباعة التجريبية عبر البلوتوث متاحة في تطبيق أندرويد — للطباعة على ويندوز افتح أي فاتورة واضغط طباعة.',
      ),
    );
  });
});

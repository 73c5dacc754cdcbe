import { describe, expect, it, vi } from 'vitest';
import { toInvoiceView } from '../../core/rules/invoice/invoiceView';
import { saleLine } from '../../core/rules/invoice/testLines';
import { bluetoothPermitted, type PrinterPlugin } from './printerPlugin';
import { printOnBluetooth } from './bluetoothPrint';
import { bytesToBase64, packMonochrome } from './monoPacking';
import {
  isolateFigures,
  renderThermalReceipt,
  thermalMetrics,
  type RasterCanvas,
  type RasterContext,
} from './thermalRaster';
import { wrapText } from './textWrap';
import { receiptCompany, receiptInvoice } from './testInvoice';

const byLength = (text: string) => text.length;

describe('wrapText', () => {
  it.each([
    ['a bb ccc', 4, ['a bb', 'ccc']],
    ['a bb ccc', 8, ['a bb ccc']],
    ['abcdefghij', 4, ['abcd', 'efgh', 'ij']],
    ['  x   y ', 1, ['x', 'y']],
    ['', 5, []],
  ])('%j in %i → %j', (text, width, lines) => {
    expect(wrapText(text, width, byLength)).toEqual(lines);
  });
});

function rgba(...pixels: [number, number, number, number][]) {
  return new Uint8ClampedArray(pixels.flat());
}

describe('isolateFigures', () => {
  const I = (run: string) => `\u2066${run}\u2069`;

  it.each([
    ['السويداء - 0944 000 111', `السويداء - ${I('0944 000 111')}`],
    ['فاتورة مبيعات #1001', `فاتورة مبيعات ${I('#1001')}`],
    ['2025-05-01 11:05', I('2025-05-01 11:05')],
    ['3 قطعة × 1,500', `${I('3')} قطعة × ${I('1,500')}`],
    ['\u22121,500', I('\u22121,500')],
    ['51,000 ل.س', `${I('51,000')} ل.س`],
    ['$3.75', I('$3.75')],
    ['شاي', 'شاي'],
  ])('%j', (text, isolated) => {
    expect(isolateFigures(text)).toBe(isolated);
  });
});

describe('packMonochrome', () => {
  it.each([
    [[0, 0, 0, 255], 0x80],
    [[255, 255, 255, 255], 0],
    [[0, 0, 0, 0], 0],
    [[0, 0, 0, 128], 0x80],
    [[0, 0, 0, 60], 0],
    [[174, 174, 174, 255], 0x80],
    [[175, 175, 175, 255], 0],
    [[255, 0, 0, 255], 0x80],
    [[0, 255, 0, 255], 0x80],
    [[0, 255, 255, 255], 0],
    [[200, 200, 200, 100], 0],
    [[0, 0, 0, 112], 0x80],
  ] as [[number, number, number, number], number][])('pixel %j → first byte %i', (pixel, byte) => {
    const data = rgba(pixel);
    const { packed } = packMonochrome(data, 1, 1);
    expect(Array.from(packed)).toEqual([byte]);
    const ink = byte === 0 ? 255 : 0;
    expect(Array.from(data)).toEqual([ink, ink, ink, 255]);
  });

  it('packs rows of (width + 7) / 8 bytes with the leftmost pixel in the high bit', () => {
    const white: [number, number, number, number] = [255, 255, 255, 255];
    const black: [number, number, number, number] = [0, 0, 0, 255];
    const whites = (count: number) => Array.from({ length: count }, () => white);
    const row1 = [black, ...whites(8), black];
    const row2 = [...whites(7), black, black, white];
    const { packed, bytesPerRow } = packMonochrome(rgba(...row1, ...row2), 10, 2);
    expect(bytesPerRow).toBe(2);
    expect(Array.from(packed)).toEqual([0x80, 0x40, 0x01, 0x80]);
  });

  it('writes standard Base64', () => {
    expect(bytesToBase64(new Uint8Array([0xff, 0x00, 0xfb]))).toBe('/wD7');
  });
});

interface FakeCanvasLog {
  texts: string[];
  canvases: RasterCanvas[];
}

function fakeCanvas(log: FakeCanvasLog, contexts: (RasterContext | null)[] = []): () => RasterCanvas {
  return () => {
    const canvas: RasterCanvas = {
      width: 0,
      height: 0,
      getContext: () => (contexts.length > 0 ? (contexts.shift() ?? null) : fakeContext(log, canvas)),
      toDataURL: () => 'data:image/png;base64,UE5H',
    };
    log.canvases.push(canvas);
    return canvas;
  };
}

function fakeContext(log: FakeCanvasLog, canvas: RasterCanvas): RasterContext {
  const context = {
    font: '',
    measureText: (text: string) => {
      const size = Number(/(\d+)px/.exec(context.font)?.[1] ?? 16);
      return { width: text.length * size * 0.5 } as TextMetrics;
    },
    fillText: (text: string) => log.texts.push(text.replace(/[\u2066\u2069]/g, '')),
    // One black pixel at the top left; the rest stays white.
    getImageData: (_x: number, _y: number, w: number, h: number) => {
      const data = new Uint8ClampedArray(w * h * 4).fill(255);
      data.set([0, 0, 0, 255], 0);
      return { data, width: w, height: h } as ImageData;
    },
    putImageData: () => undefined,
    fillRect: () => undefined,
    strokeRect: () => undefined,
    beginPath: () => undefined,
    moveTo: () => undefined,
    lineTo: () => undefined,
    stroke: () => undefined,
    setLineDash: () => undefined,
  };
  void canvas;
  return context as unknown as RasterContext;
}

const noWait = () => Promise.resolve();

async function render(widthPx: number, overrides = {}, isVoided?: boolean) {
  const log: FakeCanvasLog = { texts: [], canvases: [] };
  const raster = await renderThermalReceipt(receiptInvoice(overrides), receiptCompany(), {
    widthPx,
    ...(isVoided === undefined ? {} : { isVoided }),
    createCanvas: fakeCanvas(log),
    waitForFonts: noWait,
  });
  return { raster, log };
}

function decodedLength(base64: string) {
  return atob(base64).length;
}

describe('renderThermalReceipt', () => {
  it.each([
    [384, 48],
    [576, 72],
  ])('a receipt %i dots wide packs %i bytes per row', async (width, bytesPerRow) => {
    const { raster, log } = await render(width);
    expect(raster.widthPx).toBe(width);
    expect(raster.heightPx).toBeGreaterThan(200);
    expect(log.canvases[1]?.height).toBe(raster.heightPx);
    expect(decodedLength(raster.packedMonoBase64)).toBe(bytesPerRow * raster.heightPx);
    expect(atob(raster.packedMonoBase64).charCodeAt(0)).toBe(0x80);
    expect(raster.imageBase64).toBe('UE5H');
  });

  it('scales the layout by 1.24 on 80 mm paper', () => {
    expect(thermalMetrics(384)).toMatchObject({
      margin: 12,
      textWidth: 360,
      companySize: 23,
      lineStep: 24,
      gap: 4,
    });
    expect(thermalMetrics(576)).toMatchObject({
      margin: 15,
      textWidth: 546,
      companySize: 29,
      lineStep: 30,
      gap: 5,
    });
  });

  it('draws the figures without currency on lines and with it on totals', async () => {
    const { log } = await render(384);
    expect(log.texts).toEqual(
      expect.arrayContaining([
        'شركة النور',
        'السويداء - 0944 000 111',
        'فاتورة مبيعات #1001',
        '3 قطعة × 1,500',
        '4,500',
        'بسكويت (بونص)',
        '2 قطعة - مجاناً',
        '[مر.مبيعات] عصير',
        '\u22121,500',
        '51,000 ل.س',
        '41,000 ل.س',
        'ليرة سورية',
        'شكراً لتعاملكم',
      ]),
    );
    expect(log.texts).not.toContain('فاتورة ملغاة');
  });

  it('stamps a voided invoice in a framed box that adds to the height', async () => {
    const plain = await render(384);
    const voided = await render(384, { status: 'voided' });
    expect(voided.log.texts).toContain('فاتورة ملغاة');
    // Box of L + 10 and the 8 after it.
    expect(voided.raster.heightPx - plain.raster.heightPx).toBe(24 + 10 + 8);
    const forced = await render(384, {}, true);
    expect(forced.raster.heightPx).toBe(voided.raster.heightPx);
  });

  it('grows with every wrapped line', async () => {
    const short = await render(384);
    const longName = 'مادة '.repeat(30);
    const long = await render(384, { lines: [saleLine({ productName: longName })], returns: [] });
    const one = await render(384, { lines: [saleLine()], returns: [] });
    expect(long.raster.heightPx).toBeGreaterThan(one.raster.heightPx + 24);
    expect(short.raster.heightPx).toBeGreaterThan(one.raster.heightPx);
  });

  it('takes a view as well as a record', async () => {
    const log: FakeCanvasLog = { texts: [], canvases: [] };
    const view = toInvoiceView(receiptInvoice());
    const raster = await renderThermalReceipt(view, receiptCompany(), {
      widthPx: 384,
      createCanvas: fakeCanvas(log),
      waitForFonts: noWait,
    });
    expect((await render(384)).raster.heightPx).toBe(raster.heightPx);
  });

  it.each([
    [[null], 'تعذّر تهيئة محرك الرسم للطباعة الحرارية'],
    [['measure', null], 'تعذّر إنشاء سياق الطباعة الحرارية'],
  ])('a canvas without a context fails (%j)', async (contexts, message) => {
    const log: FakeCanvasLog = { texts: [], canvases: [] };
    const canvas = fakeCanvas(log);
    const planned = contexts.map((entry) => (entry === null ? null : canvas().getContext('2d')));
    await expect(
      renderThermalReceipt(receiptInvoice(), receiptCompany(), {
        widthPx: 384,
        createCanvas: fakeCanvas(log, planned),
        waitForFonts: noWait,
      }),
    ).rejects.toThrow(message);
  });
});

describe('printOnBluetooth', () => {
  const raster = { imageBase64: 'UE5H', packedMonoBase64: 'AA==', widthPx: 576, heightPx: 40 };

  function job(plugin: PrinterPlugin) {
    return {
      plugin,
      widthPx: 576,
      invoiceNumber: 1001,
      compatMode: true,
      render: vi.fn(() => Promise.resolve(raster)),
      systemPrint: vi.fn(),
    };
  }

  it('sends the raster with the invoice number and the compatibility flag', async () => {
    const printReceiptRaster = vi.fn(() => Promise.resolve({}));
    const run = job({ printReceiptRaster, ensurePermission: () => Promise.resolve({ granted: true }) });
    expect(await printOnBluetooth(run)).toEqual({
      ok: true,
      message: 'تمت الطباعة على الطابعة الحرارية بنجاح',
    });
    expect(run.render).toHaveBeenCalledWith(576);
    expect(printReceiptRaster).toHaveBeenCalledWith({ ...raster, invoiceNumber: 1001, compatMode: true });
    expect(run.systemPrint).not.toHaveBeenCalled();
  });

  it('falls back to the print dialog without raster printing', async () => {
    const run = job({ ensurePermission: () => Promise.resolve({ granted: true }) });
    expect(await printOnBluetooth(run)).toEqual({ ok: 'system' });
    expect(run.systemPrint).toHaveBeenCalledOnce();
  });

  it.each([
    [
      { ensurePermission: () => Promise.resolve({ granted: false }) },
      'يرجى السماح بصلاحية البلوتوث للاتصال بالطابعة الحرارية.',
    ],
    [{ printReceiptRaster: () => Promise.reject(new Error('PRINTER_OFF')) }, 'PRINTER_OFF'],
    [
      { printReceiptRaster: () => Promise.reject(new Error('')) },
      'تعذّر الاتصال بالطابعة — تحقق من تشغيل البلوتوث واقتران الطابعة',
    ],
    [
      { printReceiptRaster: () => Promise.reject(new Error('')) },
      'تعذّر الاتصال بالطابعة — تحقق من تشغيل البلوتوث واقتران الطابعة',
    ],
  ])('reports a refusal or failure (%#)', async (parts, message) => {
    const printReceiptRaster = vi.fn(() => Promise.resolve({}));
    const run = job({ printReceiptRaster, ...parts });
    expect(await printOnBluetooth(run)).toEqual({ ok: false, message });
  });

  it('treats a plugin without a permission call as permitted', async () => {
    expect(await bluetoothPermitted({})).toBe(true);
    expect(await bluetoothPermitted({ ensurePermission: () => Promise.resolve({}) })).toBe(true);
  });
});

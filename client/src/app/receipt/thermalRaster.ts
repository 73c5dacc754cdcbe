// The receipt drawn on a canvas as wide as the thermal head, then reduced to a 1-bit raster for
// the Bluetooth printer. The same layout runs twice: once measuring to find the height, once
// drawing on a canvas of that height.
import { formatBusinessDateTime, formatMoney } from '../../core/store';
import type { Company, Invoice } from '../../core/store/records';
import { windowStorage } from '../browserStorage';
import { uiText } from '../../ui/texts';
import { toInvoiceView, type InvoiceView } from '../../core/rules/invoice/invoiceView';
import { bytesToBase64, packMonochrome } from './monoPacking';
import { readThermalWidth } from './paperSettings';
import { receiptText } from './receiptTexts';
import { wrapText } from './textWrap';

const t = uiText.invoice;
const FONT_FAMILY = '"Tajawal", system-ui, sans-serif';
const FONT_WAIT_MS = 450;

export type RasterContext = Pick<
  CanvasRenderingContext2D,
  | 'font'
  | 'textAlign'
  | 'direction'
  | 'fillStyle'
  | 'strokeStyle'
  | 'lineWidth'
  | 'fillText'
  | 'measureText'
  | 'fillRect'
  | 'strokeRect'
  | 'beginPath'
  | 'moveTo'
  | 'lineTo'
  | 'stroke'
  | 'setLineDash'
  | 'getImageData'
  | 'putImageData'
>;

export interface RasterCanvas {
  width: number;
  height: number;
  getContext(kind: '2d'): RasterContext | null;
  toDataURL(type: string): string;
}

export interface ThermalRaster {
  imageBase64: string;
  packedMonoBase64: string;
  widthPx: number;
  heightPx: number;
}

export interface ThermalRasterOptions {
  widthPx?: number;
  isVoided?: boolean;
  createCanvas?: () => RasterCanvas;
  waitForFonts?: () => Promise<void>;
}

const round = (x: number) => Math.floor(x + 0.5);

// Figures keep their left-to-right order inside the right-to-left lines, as the zv-num spans do on
// screen: a phone number, a date and time, a negative amount each stay one unit.
const FIGURE_RUN = /[#\u2212+$-]?\d(?:[\d.,:]|[ -](?=\d))*/g;

export function isolateFigures(text: string): string {
  return text.replace(FIGURE_RUN, (run) => `\u2066${run}\u2069`);
}

export function thermalMetrics(width: number) {
  const f = width === 576 ? 1.24 : 1;
  const margin = round(12 * f);
  return {
    f,
    width,
    margin,
    textWidth: width - 2 * margin,
    companySize: round(23 * f),
    titleSize: round(16 * f),
    bodySize: round(16 * f),
    smallSize: round(14 * f),
    lineStep: round(24 * f),
    gap: round(4 * f),
  };
}

type Metrics = ReturnType<typeof thermalMetrics>;

interface Side {
  text: string;
  size: number;
  weight?: number;
  share: number;
}

/** Lays the receipt out from the top; draws only when asked. Answers the height used. */
class Pen {
  cursor: number;

  constructor(
    private readonly ctx: RasterContext,
    private readonly m: Metrics,
    private readonly draw: boolean,
  ) {
    this.cursor = m.margin;
  }

  private font(size: number, weight = 400) {
    this.ctx.font = `${weight} ${size}px ${FONT_FAMILY}`;
  }

  private lines(text: string, size: number, weight: number, width: number): string[] {
    this.font(size, weight);
    return wrapText(isolateFigures(text), width, (part) => this.ctx.measureText(part).width);
  }

  centred(text: string, size: number, weight = 400, step = this.m.lineStep) {
    for (const line of this.lines(text, size, weight, this.m.textWidth)) {
      if (this.draw) {
        this.font(size, weight);
        this.ctx.textAlign = 'center';
        this.ctx.fillText(line, this.m.width / 2, this.cursor + size);
      }
      this.cursor += step;
    }
  }

  /** One centred line at the given top, without moving on. */
  centredAt(text: string, size: number, weight: number, top: number): number {
    if (this.draw) {
      this.font(size, weight);
      this.ctx.textAlign = 'center';
      this.ctx.fillText(text, this.m.width / 2, top + size);
    }
    return this.m.lineStep;
  }

  right(text: string, size: number, weight = 400) {
    for (const line of this.lines(text, size, weight, this.m.textWidth)) {
      if (this.draw) this.put(line, size, weight, 'right', this.cursor + size);
      this.cursor += this.m.lineStep;
    }
  }

  /** A label at the right and a figure at the left, each wrapped to its share of the width. */
  twoSides(right: Side, left: Side, top = this.cursor): number {
    const rightLines = this.lines(
      right.text,
      right.size,
      right.weight ?? 400,
      this.m.textWidth * right.share,
    );
    const leftLines = this.lines(left.text, left.size, left.weight ?? 400, this.m.textWidth * left.share);
    const rows = Math.max(rightLines.length, leftLines.length, 1);
    if (this.draw) {
      rightLines.forEach((line, i) =>
        this.put(line, right.size, right.weight ?? 400, 'right', top + right.size + i * this.m.lineStep),
      );
      leftLines.forEach((line, i) =>
        this.put(line, left.size, left.weight ?? 400, 'left', top + left.size + i * this.m.lineStep),
      );
    }
    return rows * this.m.lineStep;
  }

  row(right: Side, left: Side) {
    this.cursor += this.twoSides(right, left);
  }

  rule(dashed: boolean, lineWidth: number) {
    const at = this.cursor + this.m.gap;
    if (this.draw) {
      this.ctx.lineWidth = lineWidth;
      this.ctx.setLineDash(dashed ? [6, 4] : []);
      this.ctx.beginPath();
      this.ctx.moveTo(this.m.margin, at);
      this.ctx.lineTo(this.m.width - this.m.margin, at);
      this.ctx.stroke();
      this.ctx.setLineDash([]);
    }
    this.cursor += 2 * this.m.gap;
  }

  /** A framed box; the content is laid out inside it, and the box grows with extra lines. */
  framed(height: number, lineWidth: number, content: (top: number) => number, after: number) {
    const used = content(this.cursor + round((height - this.m.lineStep) / 2));
    const boxHeight = height + Math.max(0, used - this.m.lineStep);
    if (this.draw) {
      this.ctx.lineWidth = lineWidth;
      this.ctx.setLineDash([]);
      this.ctx.strokeRect(this.m.margin, this.cursor, this.m.textWidth, boxHeight);
    }
    this.cursor += boxHeight + after;
  }

  private put(text: string, size: number, weight: number, align: 'left' | 'right', baseline: number) {
    this.font(size, weight);
    this.ctx.textAlign = align;
    this.ctx.fillText(text, align === 'right' ? this.m.width - this.m.margin : this.m.margin, baseline);
  }
}

function layOut(pen: Pen, m: Metrics, view: InvoiceView, company: ThermalCompany, voided: boolean) {
  const r = (x: number) => round(x * m.f);
  const plain = (amount: number) => formatMoney(amount, view.currency, false);
  const money = (amount: number) => formatMoney(amount, view.currency);
  const currencyName = receiptText.currencyName[view.currency];

  if (company.name.trim() !== '') pen.centred(company.name, m.companySize, 800, round(m.companySize * 1.25));
  const contact = [company.address, company.phone].map((part) => part.trim()).filter((part) => part !== '');
  if (contact.length > 0) pen.centred(contact.join(' - '), m.smallSize);
  pen.centred(`${t.title} ${view.displayCode}`, m.titleSize, 800);
  // The code stays on the shop's paper when the office numbers the invoice anew.
  pen.centred(
    view.numberProvisional ? `${view.invoiceCode} · ${t.provisionalNumber}` : view.invoiceCode,
    m.smallSize,
    800,
  );
  pen.cursor += r(12);
  if (voided) {
    pen.framed(
      m.lineStep + r(10),
      2.5,
      (top) => pen.centredAt(receiptText.voidedStamp, m.bodySize, 800, top),
      r(8),
    );
  }
  pen.rule(true, 1.5);
  pen.row(
    { text: `${t.customerName}: ${view.customerName}`, size: m.bodySize, weight: 800, share: 0.55 },
    { text: formatBusinessDateTime(view.createdAt), size: m.smallSize, share: 0.43 },
  );
  pen.row(
    { text: `${t.driverName}: ${view.driverName}`, size: m.bodySize, share: 0.62 },
    { text: currencyName, size: m.smallSize, share: 0.36 },
  );
  pen.rule(false, 2);
  pen.row(
    { text: `${t.itemCol} / ${t.qtyCol}`, size: m.smallSize, weight: 800, share: 0.62 },
    { text: t.totalCol, size: m.smallSize, weight: 800, share: 0.35 },
  );
  pen.rule(false, 1.5);
  for (const item of view.items) {
    pen.right(item.isBonusFree ? `${item.productName} (${receiptText.bonus})` : item.productName, m.bodySize);
    const detail = item.isBonusFree
      ? `${item.qtyDisplay} ${item.unitLabel} - ${receiptText.free}`
      : `${item.qtyDisplay} ${item.unitLabel} × ${plain(item.unitPriceMinor)}`;
    pen.row(
      { text: detail, size: m.smallSize, share: 0.62 },
      { text: plain(item.lineTotalMinor), size: m.bodySize, share: 0.35 },
    );
    pen.rule(true, 1);
  }
  for (const line of view.returns) {
    pen.right(`[${t.returnTag}] ${line.productName}`, m.bodySize);
    pen.row(
      {
        text: `${line.qtyDisplay} ${line.unitLabel} × ${plain(line.unitPriceMinor)}`,
        size: m.smallSize,
        share: 0.62,
      },
      { text: plain(-line.lineTotalMinor), size: m.bodySize, share: 0.35 },
    );
    pen.rule(true, 1);
  }
  pen.rule(false, 2);
  const totals: [string, number, boolean][] = [
    [t.netInvoice, view.netTotalMinor, true],
    [t.previousBalance, view.previousBalanceMinor, false],
    [t.totalBalance, view.totalBalanceMinor, true],
    [t.payment, view.paidMinor, true],
  ];
  for (const [label, amount, bold] of totals) {
    const weight = bold ? 800 : 400;
    pen.row(
      { text: label, size: m.bodySize, weight, share: 0.52 },
      { text: money(amount), size: m.bodySize, weight, share: 0.45 },
    );
  }
  pen.cursor += m.gap;
  const dueSize = r(17);
  pen.framed(
    m.lineStep + r(14),
    2,
    (top) =>
      pen.twoSides(
        { text: t.balanceDue, size: dueSize, weight: 800, share: 0.48 },
        { text: money(view.newBalanceDueMinor), size: dueSize, weight: 800, share: 0.44 },
        top,
      ),
    m.gap,
  );
  const note = company.invoiceFooterNote?.trim() ?? '';
  if (note !== '') pen.centred(note, m.smallSize);
  pen.rule(true, 1.5);
  pen.centred(t.footerBrand, m.smallSize, 800);
  return Math.ceil(pen.cursor + r(18));
}

export type ThermalCompany = Pick<Company, 'name' | 'address' | 'phone' | 'invoiceFooterNote'>;

async function documentFonts(): Promise<void> {
  const fonts = typeof document === 'undefined' ? undefined : document.fonts;
  if (!fonts) return;
  const loaded = Promise.all([
    fonts.load('700 16px Tajawal'),
    fonts.load('800 16px Tajawal'),
    fonts.ready,
  ]).then(
    () => undefined,
    () => undefined,
  );
  await Promise.race([loaded, new Promise<void>((resolve) => setTimeout(resolve, FONT_WAIT_MS))]);
}

function pageCanvas(): RasterCanvas {
  return document.createElement('canvas');
}

export async function renderThermalReceipt(
  source: Invoice | InvoiceView,
  company: ThermalCompany,
  options: ThermalRasterOptions = {},
): Promise<ThermalRaster> {
  const view = 'displayCode' in source ? source : toInvoiceView(source);
  const voided = options.isVoided ?? ('status' in source && source.status === 'voided');
  const width = options.widthPx ?? readThermalWidth(windowStorage('localStorage'));
  const createCanvas = options.createCanvas ?? pageCanvas;
  await (options.waitForFonts ?? documentFonts)();
  const m = thermalMetrics(width);

  const measuring = createCanvas();
  measuring.width = width;
  measuring.height = 1;
  const measureContext = measuring.getContext('2d');
  if (!measureContext) throw new Error(receiptText.rasterMeasureFailed);
  measureContext.direction = 'rtl';
  const height = layOut(new Pen(measureContext, m, false), m, view, company, voided);

  const canvas = createCanvas();
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error(receiptText.rasterDrawFailed);
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, width, height);
  ctx.fillStyle = '#000000';
  ctx.strokeStyle = '#000000';
  ctx.direction = 'rtl';
  layOut(new Pen(ctx, m, true), m, view, company, voided);

  const image = ctx.getImageData(0, 0, width, height);
  const { packed } = packMonochrome(image.data, width, height);
  ctx.putImageData(image, 0, 0);
  const png = canvas.toDataURL('image/png');
  return {
    imageBase64: png.slice(png.indexOf(',') + 1),
    packedMonoBase64: bytesToBase64(packed),
    widthPx: width,
    heightPx: height,
  };
}

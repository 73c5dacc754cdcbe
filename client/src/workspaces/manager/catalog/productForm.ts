// The product editor's form: how it opens for a new or a stored product, what changing the sale
// mode or the currency does to it, the profit preview, and the checks that turn it into a record.
import {
  convertCurrency,
  newId,
  type Company,
  type Currency,
  type Product,
  type ProductGroup,
  type SaleMode,
} from '../../../core/store';
import { groupThousands } from '../../../core/rules/money';
import {
  amountInputText,
  kgInputText,
  parseAmountEntry,
  parseKgEntry,
  parseWholeCount,
} from '../shared/amountEntry';
import { DEFAULT_EXCHANGE_RATE } from '../../../core/store';

export interface ProductForm {
  /** Null for a new product. */
  id: string | null;
  name: string;
  sku: string;
  groupId: string;
  saleMode: SaleMode;
  currency: Currency;
  price: string;
  piecesPerCarton: string;
  piecePriceMode: 'auto' | 'custom';
  customPiecePrice: string;
  packageWeightKg: string;
  cost: string;
  openingCartons: string;
  openingKg: string;
  isActive: boolean;
  /** The stock when the editor opened; an edit never sends it as a count. */
  stockPieces: number;
  stockMilli: number;
}

export const productFormTexts = {
  nameRequired: 'يرجى إدخال اسم المادة.',
  kgPriceInvalid: 'يرجى إدخال سعر الكيلو الأساسي بقيمة صالحة أكبر من صفر.',
  cartonPriceInvalid: 'يرجى إدخال سعر الكرتونة الأساسي بقيمة صالحة أكبر من صفر.',
  piecesInvalid: 'يجب أن يكون عدد القطع في الكرتونة عدداً صحيحاً بين 1 و 10,000.',
  customPieceInvalid: 'يرجى إدخال سعر القطعة المخصّص بقيمة صالحة أكبر من صفر.',
  packageWeightInvalid: 'يرجى إدخال وزن العبوة المرجعي بالكيلو بأرقام صالحة.',
  costInvalid: 'يرجى إدخال سعر التكلفة بأرقام صالحة فقط.',
  openingKgInvalid: 'يرجى إدخال المخزون الافتتاحي بالكيلو بأرقام صالحة.',
  openingCartonsInvalid: 'يرجى إدخال عدد الكراتين الافتتاحي كعدد صحيح غير سالب.',
  saleModeLocked: 'لا يمكن تغيير وحدة البيع لمادة لديها مخزون حالي — صفّر المخزون أولاً أو أضف مادة جديدة.',
  saleModeLockedHint: 'لتغيير وحدة البيع (كرتونة / كغ)، صفّر رصيد المستودع الحالي أولاً.',
} as const;

export const MAX_PIECES_PER_CARTON = 10_000;

export function companyRate(company: Pick<Company, 'activeExchangeRate'> | null): number {
  const rate = company?.activeExchangeRate;
  return typeof rate === 'number' && rate > 0 ? rate : DEFAULT_EXCHANGE_RATE;
}

export function newProductForm(groups: readonly ProductGroup[], company: Company | null): ProductForm {
  const firstGroup = [...groups].sort((a, b) => a.sortOrder - b.sortOrder)[0];
  return {
    id: null,
    name: '',
    sku: '',
    groupId: firstGroup?.id ?? '',
    saleMode: 'unit',
    currency: company?.defaultCurrency ?? 'SYP',
    price: '',
    piecesPerCarton: '12',
    piecePriceMode: 'auto',
    customPiecePrice: '',
    packageWeightKg: '',
    cost: '',
    openingCartons: '0',
    openingKg: '0',
    isActive: true,
    stockPieces: 0,
    stockMilli: 0,
  };
}

export interface StoredCost {
  minor: number;
  currency: Currency;
}

export function editProductForm(
  product: Product,
  cost: StoredCost | null,
  company: Company | null,
): ProductForm {
  const currency = product.baseCurrency;
  const price =
    product.saleMode === 'weight' && product.pricePerKgMinor > 0
      ? product.pricePerKgMinor
      : product.cartonPriceMinor;
  const costMinor = cost ? convertCurrency(cost.minor, cost.currency, currency, companyRate(company)) : 0;
  return {
    id: product.id,
    name: product.name,
    sku: product.sku ?? '',
    groupId: product.groupId,
    saleMode: product.saleMode,
    currency,
    price: amountInputText(price, currency),
    piecesPerCarton: String(product.piecesPerCarton),
    piecePriceMode: product.piecePriceMode,
    customPiecePrice: amountInputText(product.customPiecePriceMinor ?? 0, currency),
    packageWeightKg: product.packageWeightMilli > 0 ? kgInputText(product.packageWeightMilli) : '',
    cost: amountInputText(costMinor, currency),
    openingCartons: '0',
    openingKg: '0',
    isActive: product.isActive,
    stockPieces: product.warehouseBasePieces,
    stockMilli: product.warehouseWeightMilli,
  };
}

/** Whether the advanced section opens expanded. */
export function opensAdvanced(form: ProductForm): boolean {
  return form.saleMode === 'unit' && form.piecePriceMode === 'custom';
}

/** A stored product with stock keeps its sale mode: its count would mean something else. */
export function saleModeLocked(form: ProductForm): boolean {
  return form.id !== null && (form.stockPieces > 0 || form.stockMilli > 0);
}

function convertTyped(text: string, from: Currency, to: Currency, rate: number): string {
  if (text.trim() === '') return text;
  const minor = parseAmountEntry(text, { currency: from });
  if (minor === null || minor <= 0) return text;
  return amountInputText(convertCurrency(minor, from, to, rate), to);
}

export interface CurrencySwitch {
  form: ProductForm;
  /** The note shown when a typed price was converted. */
  note: string | null;
}

export function switchCurrency(form: ProductForm, to: Currency, rate: number): CurrencySwitch {
  if (form.currency === to) return { form, note: null };
  const from = form.currency;
  const next: ProductForm = {
    ...form,
    currency: to,
    price: convertTyped(form.price, from, to, rate),
    customPiecePrice: convertTyped(form.customPiecePrice, from, to, rate),
    cost: convertTyped(form.cost, from, to, rate),
  };
  const note =
    form.price.trim() === ''
      ? null
      : `تم تحويل التسعير تلقائياً وفق سعر الصرف المعتمد (1$ = ${groupThousands(BigInt(Math.round(rate)))} ل.س).`;
  return { form: next, note };
}

export interface ProfitPreview {
  profitMinor: number;
  marginText: string;
  negative: boolean;
}

export function profitPreview(form: ProductForm): ProfitPreview | null {
  const price = parseAmountEntry(form.price, { currency: form.currency });
  const cost = parseAmountEntry(form.cost, { currency: form.currency });
  if (price === null || cost === null || price <= 0 || cost <= 0) return null;
  const profit = price - cost;
  return {
    profitMinor: profit,
    marginText: `${((profit / price) * 100).toFixed(1)}%`,
    negative: profit < 0,
  };
}

export type ProductFormResult =
  | { ok: true; product: Product; adjustStock: boolean; costMinor: number }
  | { ok: false; message: string; expandAdvanced: boolean };

const refuse = (message: string, expandAdvanced = false): ProductFormResult => ({
  ok: false,
  message,
  expandAdvanced,
});

/** The checks of saving, in order; the first failure stops. */
export function productFromForm(form: ProductForm, companyId: string, nowIso: string): ProductFormResult {
  const name = form.name.trim();
  if (name === '') return refuse(productFormTexts.nameRequired);
  const weight = form.saleMode === 'weight';
  const price = parseAmountEntry(form.price, { currency: form.currency });
  if (price === null || price <= 0) {
    return refuse(weight ? productFormTexts.kgPriceInvalid : productFormTexts.cartonPriceInvalid);
  }
  let piecesPerCarton = 1;
  if (!weight) {
    const pieces = parseWholeCount(form.piecesPerCarton);
    if (pieces === null || pieces < 1 || pieces > MAX_PIECES_PER_CARTON)
      return refuse(productFormTexts.piecesInvalid, true);
    piecesPerCarton = pieces;
  }
  const custom = !weight && form.piecePriceMode === 'custom';
  let customPiece: number | undefined;
  if (custom) {
    const piece = parseAmountEntry(form.customPiecePrice, { currency: form.currency });
    if (piece === null || piece <= 0) return refuse(productFormTexts.customPieceInvalid, true);
    customPiece = piece;
  }
  let packageWeightMilli = 0;
  if (weight && form.packageWeightKg.trim() !== '') {
    const milli = parseKgEntry(form.packageWeightKg);
    if (milli === null) return refuse(productFormTexts.packageWeightInvalid, true);
    packageWeightMilli = milli;
  }
  let costMinor = 0;
  if (form.cost.trim() !== '') {
    const cost = parseAmountEntry(form.cost, { currency: form.currency });
    if (cost === null) return refuse(productFormTexts.costInvalid, true);
    costMinor = cost;
  }
  let pieces = form.stockPieces;
  let milli = form.stockMilli;
  const isNew = form.id === null;
  if (isNew && weight) {
    const opening = form.openingKg.trim() === '' ? 0 : parseKgEntry(form.openingKg);
    if (opening === null) return refuse(productFormTexts.openingKgInvalid, true);
    [pieces, milli] = [0, opening];
  } else if (isNew) {
    const cartons = form.openingCartons.trim() === '' ? 0 : parseWholeCount(form.openingCartons);
    if (cartons === null) return refuse(productFormTexts.openingCartonsInvalid, true);
    [pieces, milli] = [cartons * piecesPerCarton, 0];
  }
  const sku = form.sku.trim();
  const product: Product = {
    id: form.id ?? newId(),
    companyId,
    groupId: form.groupId,
    name,
    ...(sku === '' ? {} : { sku }),
    saleMode: form.saleMode,
    piecesPerCarton,
    baseCurrency: form.currency,
    cartonPriceMinor: price,
    piecePriceMode: custom ? 'custom' : 'auto',
    ...(customPiece === undefined ? {} : { customPiecePriceMinor: customPiece }),
    pricePerKgMinor: weight ? price : 0,
    packageWeightMilli,
    warehouseBasePieces: pieces,
    warehouseWeightMilli: milli,
    isActive: form.isActive,
    updatedAt: nowIso,
  };
  return { ok: true, product, adjustStock: isNew, costMinor };
}

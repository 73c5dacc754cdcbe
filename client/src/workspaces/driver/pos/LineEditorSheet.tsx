// The sheet where one line is set: sale or return, unit and quantity or weight, bonus, a price
// override within the cap, and the condition of returned goods.
import { Minus, Plus } from 'lucide-react';
import { useState } from 'react';
import {
  formatMilli,
  type InvoiceLine,
  type InvoiceReturn,
  type Product,
  type SaleUnit,
} from '../../../core/store';
import { Badge, Button, Field, Modal, MoneyText, Switch } from '../../../ui';
import {
  formatMoneyInput,
  MAX_LINE_QUANTITY,
  parseQuantityInput,
  unitLabel,
} from '../../../core/rules/invoice';
import type { PricingContext } from '../../../core/rules/invoice/cart';
import { officialPriceOf, returnLineFrom, saleLineFrom, type LineForm } from './lineForm';
import { posText } from './posTexts';
import {
  presetText,
  pressWeightKey,
  typeWeightText,
  weightPresetsMilli,
  type WeightEntry,
  type WeightKey,
} from './weightEntry';

export type EditedLine = { kind: 'sale'; line: InvoiceLine } | { kind: 'return'; line: InvoiceReturn };

export interface LineEditorSheetProps {
  product: Product;
  context: PricingContext;
  /** The line being edited; none for a new line. */
  editing: EditedLine | null;
  /** Each answers why the cart refuses the line (null: taken), shown in the sheet. */
  onConfirmSale: (line: InvoiceLine, editingId: string | null) => string | null;
  onConfirmReturn: (line: InvoiceReturn, editingId: string | null) => string | null;
  onDelete: (edited: EditedLine) => void;
  onClose: () => void;
}

function initialForm(product: Product, editing: EditedLine | null, context: PricingContext): LineForm {
  const weight = product.saleMode === 'weight';
  const line = editing?.line;
  const unit: SaleUnit = weight ? 'kg' : line && line.unit !== 'kg' ? line.unit : 'piece';
  const sale = editing?.kind === 'sale' ? editing.line : undefined;
  const returned = editing?.kind === 'return' ? editing.line : undefined;
  const price = sale?.isPriceOverridden ? sale.soldUnitPriceMinor : officialPriceOf(product, unit, context);
  return {
    mode: returned ? 'return' : 'sale',
    unit,
    quantityText: line && line.unit !== 'kg' ? String(line.quantity) : '1',
    weightText:
      line?.unit === 'kg' && line.quantityMilli !== undefined ? formatMilli(line.quantityMilli) : '',
    isBonusFree: sale?.isBonusFree ?? false,
    overrideOn: sale?.isPriceOverridden ?? false,
    priceText: formatMoneyInput(price, context.currency),
    overrideReason: sale?.overrideReason ?? '',
    condition: returned?.condition ?? 'sellable',
    returnReason: returned?.reason ?? '',
  };
}

const KEYS: ReadonlyArray<{ key: WeightKey; label: string }> = [
  ...['1', '2', '3', '4', '5', '6', '7', '8', '9'].map((digit) => ({
    key: digit as WeightKey,
    label: digit,
  })),
  { key: '.', label: '.' },
  { key: '0', label: '0' },
  { key: 'backspace', label: posText.keyBackspace },
  { key: 'clear', label: posText.keyClear },
];

function confirmLabel(mode: LineForm['mode'], editing: boolean): string {
  if (mode === 'sale') return editing ? posText.saveLine : posText.addLine;
  return editing ? posText.saveReturn : posText.addReturn;
}

const choiceClass = (selected: boolean) =>
  `min-h-11 flex-1 rounded-2xl border px-3 text-sm font-bold ${
    selected ? 'border-brand bg-brand-soft text-brand-deep' : 'border-border-hairline bg-bg-subtle'
  }`;

export function LineEditorSheet({
  product,
  context,
  editing,
  onConfirmSale,
  onConfirmReturn,
  onDelete,
  onClose,
}: LineEditorSheetProps) {
  const [initial] = useState(() => initialForm(product, editing, context));
  const [form, setForm] = useState(initial);
  const [weight, setWeight] = useState<WeightEntry>({ text: initial.weightText, fresh: true });
  const [error, setError] = useState<string | null>(null);
  const change = (patch: Partial<LineForm>) => {
    setError(null);
    setForm((current) => ({ ...current, ...patch }));
  };
  const changeWeight = (next: WeightEntry) => {
    setError(null);
    setWeight(next);
  };

  const filled: LineForm = { ...form, weightText: weight.text };
  const editingId = editing?.line.id ?? null;
  const sale = form.mode === 'sale';
  const isWeight = product.saleMode === 'weight';
  const official = officialPriceOf(product, form.unit, context);
  const preview = sale ? saleLineFrom(filled, product, context) : returnLineFrom(filled, product, context);
  const previewTotal = preview.ok ? preview.line.lineTotalMinor : 0;
  const { policy } = context;
  const cap = policy.capPercent;

  const confirm = () => {
    if (sale) {
      const outcome = saleLineFrom(filled, product, context, editingId ?? undefined);
      if (!outcome.ok) return setError(outcome.reason);
      setError(onConfirmSale(outcome.line, editingId));
    } else {
      const outcome = returnLineFrom(filled, product, context, editingId ?? undefined);
      if (!outcome.ok) return setError(outcome.reason);
      setError(onConfirmReturn(outcome.line, editingId));
    }
  };

  const stepQuantity = (step: 1 | -1) => {
    const reading = parseQuantityInput(form.quantityText);
    const current = reading.valid ? reading.value : 0;
    change({ quantityText: String(Math.min(MAX_LINE_QUANTITY, Math.max(1, current + step))) });
  };

  return (
    <Modal title={product.name} onClose={onClose}>
      <div className="flex flex-col gap-4">
        {editing === null ? (
          <div className="flex gap-2" role="group">
            {(['sale', 'return'] as const).map((mode) => (
              <button
                key={mode}
                type="button"
                aria-pressed={form.mode === mode}
                className={choiceClass(form.mode === mode)}
                onClick={() => change({ mode })}
              >
                {mode === 'sale' ? posText.modeSale : posText.modeReturn}
              </button>
            ))}
          </div>
        ) : null}

        {isWeight ? (
          <div className="flex flex-col gap-3">
            <div className="flex flex-wrap gap-2">
              {weightPresetsMilli(product.packageWeightMilli).map((milli) => (
                <button
                  key={milli}
                  type="button"
                  className="zv-num min-h-11 rounded-2xl border border-border-hairline bg-bg-subtle px-3 text-sm font-bold"
                  onClick={() => changeWeight({ text: presetText(milli), fresh: false })}
                >
                  {presetText(milli)}
                </button>
              ))}
            </div>
            <Field
              label={posText.weight}
              hint={
                <span>
                  {posText.kgPrice} <MoneyText value={official} cur={context.currency} />
                </span>
              }
            >
              <input
                inputMode="decimal"
                dir="ltr"
                value={weight.text}
                onChange={(event) => changeWeight(typeWeightText(weight, event.target.value))}
                className="zv-num min-h-12 rounded-2xl border border-border-hairline bg-bg-surface px-3 text-lg"
              />
            </Field>
            <div className="grid grid-cols-3 gap-2" dir="ltr">
              {KEYS.map(({ key, label }) => (
                <button
                  key={key}
                  type="button"
                  className="min-h-12 rounded-2xl bg-bg-subtle text-lg font-bold"
                  onClick={() => changeWeight(pressWeightKey(weight, key))}
                >
                  {label}
                </button>
              ))}
            </div>
          </div>
        ) : (
          <div className="flex flex-col gap-3">
            <div className="flex gap-2" role="group">
              {(['carton', 'piece'] as const).map((unit) => (
                <button
                  key={unit}
                  type="button"
                  aria-pressed={form.unit === unit}
                  className={choiceClass(form.unit === unit)}
                  onClick={() =>
                    change({
                      unit,
                      ...(form.overrideOn
                        ? {}
                        : {
                            priceText: formatMoneyInput(
                              officialPriceOf(product, unit, context),
                              context.currency,
                            ),
                          }),
                    })
                  }
                >
                  {unitLabel(unit)} ·{' '}
                  <MoneyText value={officialPriceOf(product, unit, context)} cur={context.currency} />
                </button>
              ))}
            </div>
            <div className="flex items-end gap-2">
              <Button variant="secondary" aria-label="−" onClick={() => stepQuantity(-1)}>
                <Minus className="h-4 w-4" aria-hidden="true" />
              </Button>
              <div className="flex-1">
                <Field label={posText.quantity}>
                  <input
                    inputMode="numeric"
                    dir="ltr"
                    value={form.quantityText}
                    onChange={(event) => change({ quantityText: event.target.value })}
                    className="zv-num min-h-12 w-full rounded-2xl border border-border-hairline bg-bg-surface px-3 text-center text-lg"
                  />
                </Field>
              </div>
              <Button variant="secondary" aria-label="+" onClick={() => stepQuantity(1)}>
                <Plus className="h-4 w-4" aria-hidden="true" />
              </Button>
            </div>
          </div>
        )}

        {sale ? (
          <div className="flex flex-col gap-3">
            <Switch
              label={posText.bonus}
              checked={form.isBonusFree}
              onChange={(isBonusFree) => change({ isBonusFree, overrideOn: false })}
            />
            {policy.offered && !form.isBonusFree ? (
              <div className="flex flex-col gap-3">
                <Button
                  variant="outline"
                  size="sm"
                  onClick={() =>
                    change({
                      overrideOn: !form.overrideOn,
                      priceText: formatMoneyInput(official, context.currency),
                    })
                  }
                >
                  {form.overrideOn ? posText.cancelOverride : posText.override}
                </Button>
                {form.overrideOn ? (
                  <>
                    {cap !== null && cap > 0 ? <Badge tone="warn">±{cap}%</Badge> : null}
                    <Field label={posText.overridePrice}>
                      <input
                        inputMode="decimal"
                        dir="ltr"
                        value={form.priceText}
                        onChange={(event) => change({ priceText: event.target.value })}
                        className="zv-num min-h-12 rounded-2xl border border-border-hairline bg-bg-surface px-3"
                      />
                    </Field>
                    <Field label={posText.overrideReason}>
                      <input
                        value={form.overrideReason}
                        onChange={(event) => change({ overrideReason: event.target.value })}
                        className="min-h-12 rounded-2xl border border-border-hairline bg-bg-surface px-3"
                      />
                    </Field>
                  </>
                ) : null}
              </div>
            ) : null}
          </div>
        ) : (
          <div className="flex flex-col gap-3">
            <div className="flex gap-2" role="group">
              {(['sellable', 'damaged'] as const).map((condition) => (
                <button
                  key={condition}
                  type="button"
                  aria-pressed={form.condition === condition}
                  className={choiceClass(form.condition === condition)}
                  onClick={() => change({ condition })}
                >
                  {condition === 'sellable' ? posText.sellable : posText.damaged}
                </button>
              ))}
            </div>
            <Field label={posText.returnReason}>
              <input
                value={form.returnReason}
                onChange={(event) => change({ returnReason: event.target.value })}
                className="min-h-12 rounded-2xl border border-border-hairline bg-bg-surface px-3"
              />
            </Field>
          </div>
        )}

        {error === null ? null : (
          <p role="alert" className="rounded-2xl bg-danger-soft px-3 py-2 text-sm font-bold text-danger">
            {error}
          </p>
        )}
        <div className="flex gap-2">
          <Button fullWidth onClick={confirm}>
            {confirmLabel(form.mode, editing !== null)} ·{' '}
            <MoneyText value={previewTotal} cur={context.currency} />
          </Button>
          {editing === null ? null : (
            <Button variant="danger" onClick={() => onDelete(editing)}>
              {posText.deleteLine}
            </Button>
          )}
        </div>
      </div>
    </Modal>
  );
}

// The catalogue rows of the sale screen. Only a page of rows is rendered and the next page comes
// when the end of the list scrolls into view, so a catalogue of thousands stays quick.
import { Minus, Plus, Scale } from 'lucide-react';
import { memo, useEffect, useRef, useState } from 'react';
import type { Currency, InvoiceLine, InvoiceReturn, Product } from '../../../core/store';
import { MoneyText, QuantityText } from '../../../ui';
import { unitPriceFor } from '../../../core/rules/invoice';
import { isPlainCartonLine } from '../../../core/rules/invoice/cart';
import { stockText } from './catalogueRows';
import { posText } from './posTexts';

export const PAGE_SIZE = 40;

export interface ProductRowActions {
  onOpenNew: (product: Product) => void;
  onOpenLine: (kind: 'sale' | 'return', lineId: string, product: Product) => void;
  onStep: (product: Product, step: 1 | -1) => void;
  onOpenWeight: (product: Product) => void;
}

interface ProductRowProps {
  product: Product;
  currency: Currency;
  rate: number;
  lines: readonly InvoiceLine[];
  returns: readonly InvoiceReturn[];
  actions: ProductRowActions;
}

/** The first kg line of a product, a paid one first: the weight button edits it. */
export function weightLineOf(lines: readonly InvoiceLine[]): InvoiceLine | undefined {
  const kg = lines.filter((line) => line.unit === 'kg');
  return kg.find((line) => !line.isBonusFree) ?? kg[0];
}

/** The lines shown as chips: all but the ones the stepper and the weight button show. */
export function chipLines(lines: readonly InvoiceLine[]): InvoiceLine[] {
  const firstKg = lines.find((line) => line.unit === 'kg');
  const onWeightButton = firstKg && !firstKg.isBonusFree && !firstKg.isPriceOverridden ? firstKg : undefined;
  const carton = lines.find(isPlainCartonLine);
  return lines.filter((line) => line !== carton && line !== onWeightButton);
}

const ProductRow = memo(function ProductRow({
  product,
  currency,
  rate,
  lines,
  returns,
  actions,
}: ProductRowProps) {
  const weight = product.saleMode === 'weight';
  const price = unitPriceFor(product, weight ? 'kg' : 'carton', currency, rate);
  const carton = lines.find(isPlainCartonLine);
  const weightLine = weightLineOf(lines);
  const chips = chipLines(lines);
  const chipClass = 'min-h-11 rounded-full bg-bg-subtle px-3 text-xs font-bold';

  return (
    <li className="flex flex-col gap-2 rounded-2xl border border-border-hairline bg-bg-surface p-3">
      <div className="flex items-center gap-3">
        <button
          type="button"
          className="min-w-0 flex-1 text-start"
          onClick={() => actions.onOpenNew(product)}
        >
          <span className="block truncate text-sm font-extrabold">{product.name}</span>
          <span className="block text-xs text-ink-secondary">
            <MoneyText value={price} cur={currency} /> /{' '}
            {weight ? (
              posText.perKg
            ) : (
              <>
                {posText.perCarton} <span className="zv-num">{product.piecesPerCarton}</span>
              </>
            )}
          </span>
          <span className="block text-xs text-ink-muted">{stockText(product)}</span>
        </button>
        {weight ? (
          <button
            type="button"
            aria-label={`${posText.weight} ${product.name}`}
            className="inline-flex min-h-11 items-center gap-1 rounded-2xl bg-brand-soft px-3 text-sm font-bold text-brand-deep"
            onClick={() => actions.onOpenWeight(product)}
          >
            <Scale className="h-4 w-4" aria-hidden="true" />
            {weightLine && !weightLine.isBonusFree && !weightLine.isPriceOverridden ? (
              <QuantityText unit="kg" quantityMilli={weightLine.quantityMilli} />
            ) : null}
          </button>
        ) : (
          <div className="flex items-center gap-1">
            <button
              type="button"
              aria-label={`− ${product.name}`}
              className="inline-flex h-11 w-11 items-center justify-center rounded-xl bg-bg-subtle"
              onClick={() => actions.onStep(product, -1)}
              disabled={!carton}
            >
              <Minus className="h-4 w-4" aria-hidden="true" />
            </button>
            <button
              type="button"
              aria-label={`${posText.quantity} ${product.name}`}
              className="zv-num min-h-11 min-w-9 text-center font-extrabold"
              onClick={() =>
                carton ? actions.onOpenLine('sale', carton.id, product) : actions.onOpenNew(product)
              }
            >
              {carton?.quantity ?? 0}
            </button>
            <button
              type="button"
              aria-label={`+ ${product.name}`}
              className="inline-flex h-11 w-11 items-center justify-center rounded-xl bg-brand text-brand-on"
              onClick={() => actions.onStep(product, 1)}
            >
              <Plus className="h-4 w-4" aria-hidden="true" />
            </button>
          </div>
        )}
      </div>
      {chips.length + returns.length === 0 ? null : (
        <div className="flex flex-wrap gap-1.5">
          {chips.map((line) => (
            <button
              key={line.id}
              type="button"
              className={chipClass}
              onClick={() => actions.onOpenLine('sale', line.id, product)}
            >
              <QuantityText unit={line.unit} quantity={line.quantity} quantityMilli={line.quantityMilli} />
              {line.isBonusFree
                ? ` ${posText.bonusTag}`
                : line.isPriceOverridden
                  ? ` ${posText.overriddenTag}`
                  : ''}
            </button>
          ))}
          {returns.map((line) => (
            <button
              key={line.id}
              type="button"
              className={`${chipClass} text-warn`}
              onClick={() => actions.onOpenLine('return', line.id, product)}
            >
              {posText.returnTag}{' '}
              <QuantityText unit={line.unit} quantity={line.quantity} quantityMilli={line.quantityMilli} />
            </button>
          ))}
        </div>
      )}
    </li>
  );
});

const NO_LINES: readonly never[] = [];

function groupByProduct<T extends { productId: string }>(items: readonly T[]): Map<string, T[]> {
  const byProduct = new Map<string, T[]>();
  for (const item of items) {
    const list = byProduct.get(item.productId);
    if (list) list.push(item);
    else byProduct.set(item.productId, [item]);
  }
  return byProduct;
}

export function ProductList({
  products,
  currency,
  rate,
  lines,
  returns,
  actions,
}: {
  products: readonly Product[];
  currency: Currency;
  rate: number;
  lines: readonly InvoiceLine[];
  returns: readonly InvoiceReturn[];
  actions: ProductRowActions;
}) {
  const [shown, setShown] = useState(PAGE_SIZE);
  const sentinel = useRef<HTMLLIElement>(null);
  const more = shown < products.length;

  useEffect(() => {
    const target = sentinel.current;
    if (!more || !target || typeof IntersectionObserver === 'undefined') return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) setShown((count) => count + PAGE_SIZE);
    });
    observer.observe(target);
    return () => observer.disconnect();
  }, [more, shown]);

  const linesByProduct = groupByProduct(lines);
  const returnsByProduct = groupByProduct(returns);
  return (
    <ul className="flex flex-col gap-2">
      {products.slice(0, shown).map((product) => (
        <ProductRow
          key={product.id}
          product={product}
          currency={currency}
          rate={rate}
          lines={linesByProduct.get(product.id) ?? NO_LINES}
          returns={returnsByProduct.get(product.id) ?? NO_LINES}
          actions={actions}
        />
      ))}
      {more ? (
        <li ref={sentinel}>
          <button
            type="button"
            className="min-h-11 w-full rounded-2xl text-sm font-bold text-ink-muted"
            onClick={() => setShown((count) => count + PAGE_SIZE)}
          >
            …
          </button>
        </li>
      ) : null}
    </ul>
  );
}

// The catalogue: product groups and products with their prices and warehouse stock, kept on the
// device first and sent through the outbox; products pulled from elsewhere appear as they arrive.
import { Boxes, FolderPlus, PackagePlus, Search } from 'lucide-react';
import { useMemo, useState } from 'react';
import { unitPriceFor } from '../../../core/rules/invoice';
import { convertCurrency, formatStockText, type Company, type Product } from '../../../core/store';
import { Badge, Button, EmptyState, MoneyText } from '../../../ui';
import type { WorkspaceDataSet } from '../data/dataSet';
import { isLowStock, stockOf } from '../shared/stockRules';
import { TextWithFigures } from '../shared/TextWithFigures';
import { ALL, filterProducts, ungroupedCount, UNGROUPED, type ModeFilter } from './catalogList';
import { GroupDialog } from './GroupDialog';
import { ProductEditor } from './ProductEditor';
import { companyRate } from './productForm';
import { StockCountDialog } from './StockCountDialog';

export interface CatalogProps {
  data: WorkspaceDataSet;
  company: Company;
  initialSearch: string;
  /** Counts the shell's navigations: the initial search applies again on each. */
  visit: number;
  openAddProductSeq: number;
  /** The counter already handled when the screen mounted. */
  seenAddProductSeq: number;
}

type Dialog =
  | { kind: 'editor'; product: Product | null }
  | { kind: 'stock'; product: Product }
  | { kind: 'group' }
  | null;

export function CatalogWorkspace({
  data,
  company,
  initialSearch,
  visit,
  openAddProductSeq,
  seenAddProductSeq,
}: CatalogProps) {
  const [query, setQuery] = useState(initialSearch);
  const [group, setGroup] = useState(ALL);
  const [mode, setMode] = useState<ModeFilter>('all');
  const [dialog, setDialog] = useState<Dialog>(null);
  const [seen, setSeen] = useState({ visit, openAddProductSeq: seenAddProductSeq });
  // Each navigation brings its own search; each new counter opens the editor for a new product.
  if (visit !== seen.visit || openAddProductSeq !== seen.openAddProductSeq) {
    setSeen({ visit, openAddProductSeq });
    if (visit !== seen.visit) setQuery(initialSearch);
    if (openAddProductSeq !== seen.openAddProductSeq) setDialog({ kind: 'editor', product: null });
  }
  // A product opened in a dialog follows the store, so a pulled change shows in it.
  const current = (product: Product) =>
    data.products.find((candidate) => candidate.id === product.id) ?? product;

  const shown = useMemo(
    () => filterProducts(data.products, data.productGroups, { query, group, mode }),
    [data.products, data.productGroups, query, group, mode],
  );
  const ungrouped = useMemo(
    () => ungroupedCount(data.products, data.productGroups),
    [data.products, data.productGroups],
  );
  const groupNames = useMemo(
    () => new Map(data.productGroups.map((item) => [item.id, item.name])),
    [data.productGroups],
  );
  const select = 'min-h-11 rounded-xl border border-border-hairline bg-bg-surface px-3 text-sm';

  return (
    <section aria-labelledby="zv-catalog-title" className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <h2 id="zv-catalog-title" className="min-w-0 basis-full text-lg font-extrabold sm:basis-0 sm:flex-1">
          المواد والأسعار والمستودع{' '}
          <span className="text-sm text-ink-muted">
            (<span className="zv-num">{data.products.length}</span> مادة)
          </span>
        </h2>
        <Button variant="secondary" onClick={() => setDialog({ kind: 'group' })}>
          <FolderPlus className="h-4 w-4" aria-hidden="true" />
          زمرة جديدة
        </Button>
        <Button onClick={() => setDialog({ kind: 'editor', product: null })}>
          <PackagePlus className="h-4 w-4" aria-hidden="true" />
          إضافة مادة
        </Button>
      </div>
      <div className="flex flex-wrap gap-2">
        <label className="flex min-h-11 min-w-56 flex-1 items-center gap-2 rounded-xl border border-border-hairline bg-bg-surface px-3">
          <Search className="h-4 w-4 text-ink-muted" aria-hidden="true" />
          <input
            type="search"
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            placeholder="ابحث باسم المادة أو الرمز..."
            aria-label="ابحث باسم المادة أو الرمز..."
            className="min-h-11 w-full bg-transparent text-sm outline-none"
          />
        </label>
        <select
          aria-label="الزمرة"
          value={group}
          onChange={(event) => setGroup(event.target.value)}
          className={select}
        >
          <option value={ALL}>{`كل الزمر (${data.productGroups.length})`}</option>
          <option value={UNGROUPED}>{ungrouped > 0 ? `بدون زمرة (${ungrouped})` : 'بدون زمرة'}</option>
          {data.productGroups.map((item) => (
            <option key={item.id} value={item.id}>
              {item.name}
            </option>
          ))}
        </select>
        <select
          aria-label="نوع البيع"
          value={mode}
          onChange={(event) => setMode(event.target.value as ModeFilter)}
          className={select}
        >
          <option value="all">كل الأنواع</option>
          <option value="unit">كرتونة / قطعة</option>
          <option value="weight">وزن (كغ)</option>
        </select>
      </div>
      {shown.length === 0 ? (
        <EmptyState
          icon={<Boxes className="h-6 w-6" aria-hidden="true" />}
          title="لا توجد مواد مطابقة"
          description="أضف أول مادة للشركة بالوحدة (كرتونة/قطعة) أو بالوزن (كغ)."
          action={<Button onClick={() => setDialog({ kind: 'editor', product: null })}>إضافة مادة</Button>}
        />
      ) : (
        <ProductRows
          products={shown}
          company={company}
          groupNames={groupNames}
          onEdit={(product) => setDialog({ kind: 'editor', product })}
          onStock={(product) => setDialog({ kind: 'stock', product })}
        />
      )}
      {dialog?.kind === 'editor' ? (
        <ProductEditor
          product={dialog.product ? current(dialog.product) : null}
          groups={data.productGroups}
          company={company}
          onClose={() => setDialog(null)}
        />
      ) : null}
      {dialog?.kind === 'stock' ? (
        <StockCountDialog product={current(dialog.product)} onClose={() => setDialog(null)} />
      ) : null}
      {dialog?.kind === 'group' ? (
        <GroupDialog groups={data.productGroups} onClose={() => setDialog(null)} />
      ) : null}
    </section>
  );
}

/** Rows shown at once; the rest follow on request, so a large catalogue renders quickly. */
export const ROWS_PER_PAGE = 60;

function ProductRows({
  products,
  company,
  groupNames,
  onEdit,
  onStock,
}: {
  products: readonly Product[];
  company: Company;
  groupNames: ReadonlyMap<string, string>;
  onEdit: (product: Product) => void;
  onStock: (product: Product) => void;
}) {
  const [limit, setLimit] = useState(ROWS_PER_PAGE);
  const rate = companyRate(company);
  return (
    <>
      <ul aria-label="المواد" className="grid gap-2 xl:grid-cols-2">
        {products.slice(0, limit).map((product) => {
          const weight = product.saleMode === 'weight';
          const price =
            weight && product.pricePerKgMinor > 0 ? product.pricePerKgMinor : product.cartonPriceMinor;
          const stock = stockOf(product);
          return (
            <li
              key={product.id}
              aria-label={product.name}
              className={`flex flex-col gap-2 rounded-2xl border border-border-hairline bg-bg-surface p-4 ${
                product.isActive ? '' : 'opacity-60'
              }`}
            >
              <div className="flex flex-wrap items-center gap-2">
                <p className="min-w-0 flex-1 font-extrabold">{product.name}</p>
                {product.isActive ? null : <Badge tone="neutral">متوقفة</Badge>}
                {isLowStock(product) ? <Badge tone="warn">منخفض</Badge> : null}
              </div>
              <p className="text-xs text-ink-muted">
                {groupNames.get(product.groupId) ?? 'عام'}
                {product.sku ? (
                  <>
                    {' · '}
                    <span className="zv-num" dir="ltr">
                      {product.sku}
                    </span>
                  </>
                ) : null}
                {' · '}
                {weight ? 'وزن (كغ)' : <TextWithFigures text={`كرتونة (${product.piecesPerCarton} قطعة)`} />}
              </p>
              <div className="flex flex-wrap items-center gap-x-4 gap-y-1 text-sm">
                <span className="font-extrabold">
                  <MoneyText value={price} cur={product.baseCurrency} /> / {weight ? 'كغ' : 'كرتونة'}
                </span>
                {product.baseCurrency === 'USD' ? (
                  <span className="text-xs text-ink-muted">
                    ≈ <MoneyText value={convertCurrency(price, 'USD', 'SYP', rate)} cur="SYP" />
                  </span>
                ) : null}
                {weight ? null : (
                  <span className="flex items-center gap-1 text-xs text-ink-secondary">
                    القطعة:{' '}
                    <MoneyText
                      value={unitPriceFor(product, 'piece', product.baseCurrency, rate)}
                      cur={product.baseCurrency}
                    />
                    {product.piecePriceMode === 'custom' ? <Badge tone="info">مخصّص</Badge> : null}
                  </span>
                )}
              </div>
              <div className="flex flex-wrap items-center gap-2">
                <span
                  className={`min-w-0 flex-1 text-xs font-bold ${stock <= 0 ? 'text-danger' : 'text-ink-secondary'}`}
                >
                  {stock <= 0 ? (
                    <TextWithFigures text="نفد (0)" />
                  ) : (
                    <TextWithFigures
                      text={formatStockText(stock, product.piecesPerCarton, product.saleMode)}
                    />
                  )}
                </span>
                <Button
                  size="sm"
                  variant="secondary"
                  onClick={() => onStock(product)}
                  aria-label={`المخزون — ${product.name}`}
                >
                  المخزون
                </Button>
                <Button
                  size="sm"
                  variant="outline"
                  onClick={() => onEdit(product)}
                  aria-label={`تعديل — ${product.name}`}
                >
                  تعديل
                </Button>
              </div>
            </li>
          );
        })}
      </ul>
      {products.length > limit ? (
        <Button variant="ghost" onClick={() => setLimit((value) => value + ROWS_PER_PAGE * 4)}>
          عرض المزيد (<span className="zv-num">{products.length - limit}</span>)
        </Button>
      ) : null}
    </>
  );
}

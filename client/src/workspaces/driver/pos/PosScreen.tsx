// The sale screen for one customer: the catalogue with quick steppers, the cart with its draft,
// the line editor and the checkout, then the saved state of the stored invoice.
import { ArrowRight, CheckCircle2, Repeat, ShoppingCart } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { Invoice, InvoiceLine, InvoiceReturn, Product, ProductGroup } from '../../../core/store';
import { useApp } from '../../../app/session/AppContext';
import { READ_ONLY } from '../../../core/actions/writeContext';
import { READ_ONLY_MESSAGE } from '../../../app/session/supportView';
import { useStore } from '../../../app/query/StoreContext';
import { useQuery } from '../../../app/query/useQuery';
import { commitDriverInvoice } from '../../../core/actions/commitDriverInvoice';
import {
  companyProductGroups,
  companyProducts,
  customerById,
  customerInvoices,
  invoiceById,
} from '../../../core/store/queries';
import { invoiceSavedText } from '../../../core/rules/invoice/numbering';
import { uiText } from '../../../ui/texts';
import { Badge, Button, EmptyState, MoneyText, useBusyAction } from '../../../ui';
import {
  checkStockShortages,
  computeInvoiceTotals,
  invoiceLimitText,
  priceOverridePolicy,
  toInvoiceView,
} from '../../../core/rules/invoice';
import {
  placeReturnLine,
  placeSaleLine,
  returnLineRefusal,
  saleLineRefusal,
  stepCartons,
  type PricingContext,
} from '../../../core/rules/invoice/cart';
import { ALL_GROUPS, groupChips } from './catalogueRows';
import { CheckoutSheet, type CartLineRef } from './CheckoutSheet';
import { pickLastOrder, quickProducts, repeatLastOrder } from './lastOrder';
import { LineEditorSheet, type EditedLine } from './LineEditorSheet';
import { withDefaultReason } from './lineForm';
import { posText } from './posTexts';
import { ProductList, weightLineOf, type ProductRowActions } from './ProductList';
import { usePosCart } from './usePosCart';
import { useProductSearch } from './useProductSearch';

export interface PosScreenProps {
  customerId: string;
  repeatLastOrder?: boolean;
  onClose: () => void;
  onCommitted: (invoice: Invoice) => void;
  registerBack?: (handler: (() => boolean) | null) => void;
}

const BY_NAME = new Intl.Collator('ar');
const NO_GROUPS: ProductGroup[] = [];

type EditorTarget = { product: Product; editing: EditedLine | null };

/** The sentence a driver reads for a refused commit. */
function commitErrorText(error: unknown): string {
  const code = error instanceof Error ? error.message : '';
  if (code === READ_ONLY) return READ_ONLY_MESSAGE;
  return invoiceLimitText(code) ?? posText.commitFailed;
}

export function PosScreen({
  customerId,
  repeatLastOrder: repeat = false,
  onClose,
  onCommitted,
  registerBack,
}: PosScreenProps) {
  const app = useApp();
  const { effectiveUser: user, activeCompany: company, notify, writeContext, runWrite } = app;
  // Saying the sale is being sent is true only while the server answers.
  const sending = app.isOnline && !app.serverUnreachable;
  const db = useStore();
  const now = useCallback(() => writeContext().now(), [writeContext]);
  const companyId = company?.id ?? '';
  const customer = useQuery(customerById, customerId) ?? null;
  // Before the company is known nothing counts as read: a draft re-priced against an empty
  // catalogue would lose every line.
  const catalogue = useQuery(companyProducts, companyId);
  const products = companyId === '' ? undefined : catalogue;
  const groups = useQuery(companyProductGroups, companyId) ?? NO_GROUPS;
  const invoices = useQuery(customerInvoices, customerId);

  const productsById = useMemo(
    () => new Map((products ?? []).map((product) => [product.id, product])),
    [products],
  );
  const activeProducts = useMemo(
    () =>
      (products ?? [])
        .filter((product) => product.isActive !== false)
        .sort((a, b) => BY_NAME.compare(a.name, b.name)),
    [products],
  );
  const canOverride = user?.canOverridePrice ?? false;
  const maxOverride = user?.maxOverridePercent ?? null;
  const isManager = user !== null && user.role !== 'driver';
  const currency = customer?.currency;
  const rate = company?.activeExchangeRate ?? 0;
  const context = useMemo<PricingContext | null>(
    () =>
      currency === undefined || products === undefined
        ? null
        : {
            currency,
            rate,
            policy: priceOverridePolicy(isManager, {
              canOverridePrice: canOverride,
              maxOverridePercent: maxOverride,
            }),
            products: productsById,
          },
    [currency, rate, isManager, canOverride, maxOverride, products, productsById],
  );
  const lastOrder = useMemo(
    () =>
      invoices === undefined
        ? undefined
        : pickLastOrder(
            invoices.filter((invoice) => invoice.companyId === companyId),
            productsById,
          ),
    [invoices, companyId, productsById],
  );

  const { ready, cart, setCart, restored, clearDraft, freeze, unfreeze } = usePosCart({
    db,
    driverId: user?.id ?? '',
    customerId,
    context,
    lastOrder,
    repeat,
    now,
  });

  const [query, setQuery] = useState('');
  const [groupId, setGroupId] = useState(ALL_GROUPS);
  // The chosen lines gathered in one list, instead of scattered over the catalogue.
  const [cartOnly, setCartOnly] = useState(false);
  const search = useProductSearch(activeProducts, groupId, query);
  const cartProducts = useMemo(() => {
    const ids = [...new Set([...cart.lines, ...cart.returns].map((line) => line.productId))];
    return ids.flatMap((id) => {
      const product = productsById.get(id);
      return product ? [product] : [];
    });
  }, [cart, productsById]);

  const [editor, setEditor] = useState<EditorTarget | null>(null);
  const [checkoutOpen, setCheckoutOpen] = useState(false);
  const [saved, setSaved] = useState<Invoice | null>(null);
  // The stored record, live: the server's number replaces the device's own once it is sent.
  const savedRecord = useQuery(invoiceById, saved?.id ?? '') ?? saved;

  const totals = useMemo(
    () =>
      computeInvoiceTotals({
        currency: currency ?? 'SYP',
        exchangeRateAtSale: rate,
        lines: cart.lines,
        returns: cart.returns,
        previousBalanceMinor: customer?.balanceMinor ?? 0,
        paidMinor: 0,
      }),
    [cart, currency, rate, customer?.balanceMinor],
  );
  const shortages = useMemo(
    () =>
      checkStockShortages(cart.lines, activeProducts).shortages.filter((shortage) => shortage.available > 0),
    [cart.lines, activeProducts],
  );
  const quick = useMemo(() => quickProducts(lastOrder ?? null, productsById), [lastOrder, productsById]);
  const hasItems = cart.lines.length + cart.returns.length > 0;

  const leave = useCallback(() => {
    if (saved === null && hasItems) notify(posText.draftSavedOnLeave, 'info');
    onClose();
  }, [saved, hasItems, notify, onClose]);

  const commit = useBusyAction(async (paidMinor: number): Promise<string | null> => {
    await freeze();
    try {
      const invoice = await runWrite(commitDriverInvoice, {
        customerId,
        lines: cart.lines,
        returns: cart.returns,
        paidMinor,
        ...(cart.notes.trim() === '' ? {} : { notes: cart.notes.trim() }),
      });
      notify(invoiceSavedText(invoice.invoiceNumber, sending), sending ? 'success' : 'info');
      setCheckoutOpen(false);
      setSaved(invoice);
      onCommitted(invoice);
      return null;
    } catch (error) {
      unfreeze();
      return commitErrorText(error);
    }
  });
  const saving = commit.busy;

  const back = useRef<() => boolean>(() => false);
  useLayoutEffect(() => {
    back.current = () => {
      if (editor !== null) {
        setEditor(null);
        return true;
      }
      if (checkoutOpen) {
        if (!saving) setCheckoutOpen(false);
        return true;
      }
      leave();
      return true;
    };
  });
  useEffect(() => {
    if (!registerBack) return;
    registerBack(() => back.current());
    return () => registerBack(null);
  }, [registerBack]);

  // The row actions stay the same object so that a change to one row leaves the others alone.
  const latest = useRef({ cart, context });
  useLayoutEffect(() => {
    latest.current = { cart, context };
  });
  const actions = useMemo<ProductRowActions>(() => {
    const lineOf = (kind: 'sale' | 'return', id: string): EditedLine | null => {
      const { lines, returns } = latest.current.cart;
      if (kind === 'sale') {
        const line = lines.find((item) => item.id === id);
        return line ? { kind, line } : null;
      }
      const line = returns.find((item) => item.id === id);
      return line ? { kind, line } : null;
    };
    return {
      onOpenNew: (product) => setEditor({ product, editing: null }),
      onOpenLine: (kind, id, product) => setEditor({ product, editing: lineOf(kind, id) }),
      onStep: (product, step) => {
        const pricing = latest.current.context;
        if (pricing === null) return;
        // The price and the limits refuse a step aloud; the count itself follows the latest cart.
        const probe = stepCartons(latest.current.cart.lines, product, step, pricing, posText.priceUndefined);
        if (!probe.ok) return notify(probe.reason, 'warn');
        setCart((current) => {
          const outcome = stepCartons(current.lines, product, step, pricing, posText.priceUndefined);
          return outcome.ok ? { ...current, lines: outcome.lines } : current;
        });
      },
      onOpenWeight: (product) => {
        const lines = latest.current.cart.lines.filter((item) => item.productId === product.id);
        const line = weightLineOf(lines);
        setEditor({ product, editing: line ? { kind: 'sale', line } : null });
      },
    };
  }, [notify, setCart]);

  if (savedRecord !== null) {
    const view = toInvoiceView(savedRecord);
    return (
      <section className="flex flex-col gap-4 p-4" aria-label={savedRecord.customerName}>
        <EmptyState
          icon={<CheckCircle2 className="h-8 w-8" />}
          title={`${savedRecord.customerName} · ${posText.saved}`}
          description={
            `${posText.invoicePrefix}${view.displayCode} · ${view.invoiceCode}` +
            (view.numberProvisional ? ` (${uiText.invoice.provisionalNumber})` : '')
          }
          action={<Button onClick={onClose}>{posText.backToRoute}</Button>}
        />
      </section>
    );
  }

  if (!ready || customer === null || context === null || currency === undefined) {
    return <div className="flex min-h-40 items-center justify-center" aria-busy="true" />;
  }

  const chips = groupChips(groups);
  const searching = query.trim() !== '';
  const pickEdited = (ref: CartLineRef): EditorTarget | null => {
    const line =
      ref.kind === 'sale'
        ? cart.lines.find((item) => item.id === ref.id)
        : cart.returns.find((item) => item.id === ref.id);
    const product = line ? productsById.get(line.productId) : undefined;
    if (!line || !product) return null;
    return {
      product,
      editing:
        ref.kind === 'sale'
          ? { kind: 'sale', line: line as InvoiceLine }
          : { kind: 'return', line: line as InvoiceReturn },
    };
  };
  const emptyCart = () => {
    const before = cart;
    setCart({ lines: [], returns: [], notes: '' });
    setCartOnly(false);
    notify(posText.cartEmptied, 'info', { label: posText.undo, onAction: () => setCart(before) });
  };
  const repeatFromButton = () => {
    const outcome = repeatLastOrder(lastOrder ?? null, context);
    if (outcome.kind === 'nothing') return;
    if (outcome.kind === 'refused') return notify(outcome.reason, 'warn');
    setCart({ lines: outcome.lines, returns: [], notes: '' });
    notify(posText.lastOrderLoaded, 'success');
  };

  return (
    <section className="flex min-h-dvh flex-col" aria-label={customer.name}>
      <header className="sticky top-0 z-10 flex items-center gap-3 border-b border-border-hairline bg-bg-elevated px-4 py-3">
        <Button variant="ghost" size="sm" onClick={leave}>
          <ArrowRight className="h-4 w-4" aria-hidden="true" />
          {posText.back}
        </Button>
        <div className="min-w-0 flex-1">
          <h2 className="truncate text-base font-extrabold">{customer.name}</h2>
          {customer.balanceMinor === 0 ? null : (
            <p
              className={`text-xs font-bold ${customer.balanceMinor > 0 ? 'text-danger' : 'text-brand-deep'}`}
            >
              <MoneyText value={customer.balanceMinor} cur={currency} />
            </p>
          )}
        </div>
        <Badge tone="brand">{currency === 'USD' ? '$' : 'ل.س'}</Badge>
      </header>

      <div className="flex flex-1 flex-col gap-3 p-4">
        {restored === null ? null : (
          <div
            className="flex items-center gap-2 rounded-2xl bg-info-soft px-3 py-2 text-sm text-info"
            role="status"
          >
            <span className="flex-1">
              {restored.overridden ? posText.draftRestoredOverridden : posText.draftRestored} ({restored.age})
            </span>
            <Button size="sm" variant="ghost" onClick={clearDraft}>
              {posText.clearDraft}
            </Button>
          </div>
        )}
        <input
          type="search"
          value={query}
          placeholder={posText.searchPlaceholder}
          aria-label={posText.searchPlaceholder}
          onChange={(event) => {
            setQuery(event.target.value);
            setGroupId(ALL_GROUPS);
            setCartOnly(false);
          }}
          className="min-h-12 rounded-2xl border border-border-hairline bg-bg-surface px-4"
        />
        <Button
          variant={cartOnly ? 'primary' : 'outline'}
          size="sm"
          aria-pressed={cartOnly}
          onClick={() => setCartOnly(!cartOnly)}
          className="self-start"
        >
          <ShoppingCart className="h-4 w-4" aria-hidden="true" />
          {posText.cartView}
          <span className="zv-num">({cart.lines.length + cart.returns.length})</span>
        </Button>
        {cartOnly ? (
          cartProducts.length === 0 ? (
            <EmptyState title={posText.cartViewEmpty} />
          ) : (
            <ProductList
              key="cart"
              products={cartProducts}
              currency={currency}
              rate={rate}
              lines={cart.lines}
              returns={cart.returns}
              actions={actions}
            />
          )
        ) : null}
        {cartOnly ? null : chips.length > 0 && !searching ? (
          <div className="flex gap-2 overflow-x-auto" role="group">
            {[{ id: ALL_GROUPS, name: posText.allGroups }, ...chips].map((group) => (
              <button
                key={group.id}
                type="button"
                aria-pressed={groupId === group.id}
                onClick={() => setGroupId(group.id)}
                className={`min-h-11 shrink-0 rounded-full px-4 text-sm font-bold ${groupId === group.id ? 'bg-brand text-brand-on' : 'bg-bg-subtle'}`}
              >
                {group.name}
              </button>
            ))}
          </div>
        ) : null}
        {!cartOnly && !searching && groupId === ALL_GROUPS && lastOrder ? (
          <div className="flex flex-wrap items-center gap-2">
            <Button variant="outline" size="sm" onClick={repeatFromButton}>
              <Repeat className="h-4 w-4" aria-hidden="true" />
              {posText.repeatLastOrder}
            </Button>
            {quick.map((product) => (
              <button
                key={product.id}
                type="button"
                className="min-h-11 rounded-full bg-bg-subtle px-3 text-xs font-bold"
                onClick={() =>
                  product.saleMode === 'weight' ? actions.onOpenWeight(product) : actions.onStep(product, 1)
                }
              >
                {product.name}
              </button>
            ))}
          </div>
        ) : null}
        {shortages.length === 0 ? null : (
          <p className="rounded-2xl bg-warn-soft px-3 py-2 text-sm font-bold text-warn" role="status">
            {posText.stockWarning} {shortages.map((shortage) => shortage.productName).join('، ')}
          </p>
        )}
        {cartOnly ? null : search.products.length === 0 ? (
          search.complete ? (
            <EmptyState title={posText.noMatches} />
          ) : (
            <div className="min-h-20" aria-busy="true" />
          )
        ) : (
          <ProductList
            key={`${groupId}|${query}`}
            products={search.products}
            currency={currency}
            rate={rate}
            lines={cart.lines}
            returns={cart.returns}
            actions={actions}
          />
        )}
      </div>

      <footer className="sticky bottom-0 flex items-center gap-3 border-t border-border-hairline bg-bg-elevated px-4 py-3">
        <div className="min-w-0 flex-1">
          <p className="text-xs text-ink-muted">
            {posText.netTotal} · <span className="zv-num">{cart.lines.length}</span> /{' '}
            <span className="zv-num">{cart.returns.length}</span>
          </p>
          <p className="text-lg font-extrabold" aria-label={posText.netTotal}>
            <MoneyText value={totals.netTotalMinor} cur={currency} />
          </p>
        </div>
        <Button
          size="lg"
          onClick={() => (hasItems ? setCheckoutOpen(true) : notify(posText.needOneLine, 'warn'))}
        >
          {posText.payAndSave}
        </Button>
      </footer>

      {checkoutOpen ? (
        <CheckoutSheet
          customerName={customer.name}
          currency={currency}
          cart={cart}
          netMinor={totals.netTotalMinor}
          previousBalanceMinor={customer.balanceMinor}
          creditLimitMinor={customer.creditLimitMinor}
          saving={saving}
          onEditLine={(ref) => setEditor(pickEdited(ref))}
          onRemoveLine={(ref) =>
            setCart((current) =>
              ref.kind === 'sale'
                ? { ...current, lines: current.lines.filter((line) => line.id !== ref.id) }
                : { ...current, returns: current.returns.filter((line) => line.id !== ref.id) },
            )
          }
          onEmptyCart={emptyCart}
          onNotesChange={(notes) => setCart((current) => ({ ...current, notes }))}
          onCommit={async (paid) => (await commit.run(paid)) ?? null}
          onClose={() => setCheckoutOpen(false)}
        />
      ) : null}
      {editor === null ? null : (
        <LineEditorSheet
          key={editor.editing?.line.id ?? editor.product.id}
          product={editor.product}
          context={context}
          editing={editor.editing}
          onConfirmSale={(line, editingId) => {
            const refused = saleLineRefusal(cart.lines, line, editingId);
            if (refused !== null) return refused;
            setCart((current) => ({
              ...current,
              lines: placeSaleLine(current.lines, line, editingId).map(withDefaultReason),
            }));
            setEditor(null);
            return null;
          }}
          onConfirmReturn={(line, editingId) => {
            const refused = returnLineRefusal(cart.returns, line, editingId);
            if (refused !== null) return refused;
            setCart((current) => ({
              ...current,
              returns: placeReturnLine(current.returns, line, editingId),
            }));
            setEditor(null);
            return null;
          }}
          onDelete={(edited) => {
            setCart((current) =>
              edited.kind === 'sale'
                ? { ...current, lines: current.lines.filter((line) => line.id !== edited.line.id) }
                : { ...current, returns: current.returns.filter((line) => line.id !== edited.line.id) },
            );
            setEditor(null);
          }}
          onClose={() => setEditor(null)}
        />
      )}
    </section>
  );
}

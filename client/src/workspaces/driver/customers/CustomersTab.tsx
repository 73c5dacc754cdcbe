// The driver's customers: search, pending shop requests, the list, and the dialogs on a shop.
import { FileText, HandCoins, Plus, Search, Store } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { Customer, ShopRequest } from '../../../core/store';
import { companyCustomers, driverShopRequests } from '../../../core/store/queries';
import { useQuery } from '../../../app/query/useQuery';
import { useApp } from '../../../app/session/AppContext';
import { Badge, Button, EmptyState } from '../../../ui';
import { InvoiceReceipt } from '../receipt/InvoiceReceipt';
import { BalanceText } from './BalanceText';
import { CustomerSheet } from './CustomerSheet';
import { pendingRequestsOf, PENDING_REQUESTS_SHOWN, searchCustomers } from './customerSearch';
import { customerText as t } from './customerTexts';
import { COLLECTION_DISABLED_TEXT } from './errorText';
import { mayAddShops, mayCollect, mayRelocateShops } from '../../../core/rules/permissions';
import { VoucherDialog } from './VoucherDialog';
import { ShopPicker } from './ShopPicker';

const NO_CUSTOMERS: Customer[] = [];
const NO_REQUESTS: ShopRequest[] = [];

export interface CustomersTabProps {
  onStartInvoice: (customerId: string) => void;
  registerBack?: (handler: (() => boolean) | null) => void;
  /** The shell takes its own map down while the picker's map is up. */
  onPickerOpenChange?: (open: boolean) => void;
}

type Layer =
  | { kind: 'sheet'; customerId: string }
  | { kind: 'voucher'; customerId: string }
  | { kind: 'relocate'; customerId: string }
  | { kind: 'request' }
  | { kind: 'receipt'; invoiceId: string };

export function CustomersTab({ onStartInvoice, registerBack, onPickerOpenChange }: CustomersTabProps) {
  const { effectiveUser, activeCompany, notify } = useApp();
  const companyId = activeCompany?.id ?? '';
  const userId = effectiveUser?.id ?? '';
  const canCollect = mayCollect(effectiveUser);
  const [query, setQuery] = useState('');
  // Dialogs stack on the sheet they were opened from; back closes the top one.
  const [layers, setLayers] = useState<Layer[]>([]);

  const customers = useQuery(companyCustomers, companyId) ?? NO_CUSTOMERS;
  const requests = useQuery(driverShopRequests, userId) ?? NO_REQUESTS;
  const shown = useMemo(() => searchCustomers(customers, companyId, query), [customers, companyId, query]);
  const pending = pendingRequestsOf(requests, userId).filter((request) => request.companyId === companyId);
  const byId = (id: string) => customers.find((customer) => customer.id === id);

  const push = (layer: Layer) => setLayers((open) => [...open, layer]);
  const pop = useCallback(() => setLayers((open) => open.slice(0, -1)), []);
  // A dialog closes its own layer: one that closes late must not take the sheet beneath with it.
  const close = useCallback((layer: Layer) => setLayers((open) => open.filter((item) => item !== layer)), []);
  // Back leaves a voucher alone while it is being saved.
  const voucherSaving = useRef(false);
  const openVoucher = (customer: Customer) => {
    if (!canCollect) return notify(COLLECTION_DISABLED_TEXT, 'warn');
    push({ kind: 'voucher', customerId: customer.id });
  };

  const hasLayers = layers.length > 0;
  // The picker steps back inside itself (details → pin) before its layer is closed.
  const pickerBack = useRef<(() => boolean) | null>(null);
  const registerPickerBack = useCallback((handler: (() => boolean) | null) => {
    pickerBack.current = handler;
  }, []);
  const pickerOpen = layers.some((layer) => layer.kind === 'request' || layer.kind === 'relocate');
  useEffect(() => {
    onPickerOpenChange?.(pickerOpen);
  }, [onPickerOpenChange, pickerOpen]);
  useEffect(() => () => onPickerOpenChange?.(false), [onPickerOpenChange]);
  // The shell may pass a new function on every render; only a change of state re-registers.
  const registerRef = useRef(registerBack);
  useLayoutEffect(() => {
    registerRef.current = registerBack;
  });
  useEffect(() => {
    const register = registerRef.current;
    if (!register) return undefined;
    register(
      hasLayers
        ? () => {
            if (voucherSaving.current) return true;
            if (!pickerBack.current?.()) pop();
            return true;
          }
        : null,
    );
    return () => register(null);
  }, [hasLayers, pop]);

  return (
    <div className="flex flex-col gap-4">
      <div className="flex gap-2">
        <label className="flex min-h-12 flex-1 items-center gap-2 rounded-2xl border border-border-strong bg-bg-surface px-3">
          <Search className="h-4 w-4 shrink-0 text-ink-muted" aria-hidden="true" />
          <input
            type="search"
            value={query}
            placeholder={t.searchPlaceholder}
            aria-label={t.searchPlaceholder}
            onChange={(event) => setQuery(event.target.value)}
            className="min-w-0 flex-1 bg-transparent text-sm outline-none"
          />
        </label>
        {mayAddShops(effectiveUser) ? (
          <Button variant="secondary" onClick={() => push({ kind: 'request' })}>
            <Plus className="h-4 w-4" aria-hidden="true" />
            {t.newShop}
          </Button>
        ) : null}
      </div>

      {pending.length > 0 ? (
        <section
          aria-label={t.pendingRequests}
          className="rounded-2xl border border-border-hairline bg-bg-surface p-3"
        >
          <h3 className="mb-2 text-sm font-extrabold">
            {t.pendingRequests} <span className="zv-num">({pending.length})</span>
          </h3>
          <ul className="flex flex-col gap-1">
            {pending.slice(0, PENDING_REQUESTS_SHOWN).map((request) => (
              <li key={request.id} className="flex items-center justify-between gap-2 text-sm">
                <span className="min-w-0 truncate">
                  <span className="font-bold">{request.name}</span>
                  <span className="text-ink-muted"> — {request.area || t.noArea}</span>
                </span>
                <Badge tone="warn">{t.pendingBadge}</Badge>
              </li>
            ))}
          </ul>
        </section>
      ) : null}

      {shown.length === 0 ? (
        <EmptyState icon={<Store className="h-8 w-8" />} title={t.noMatchTitle} description={t.noMatchHint} />
      ) : (
        <ul className="flex flex-col gap-2" aria-label="الزبائن">
          {shown.map((customer) => (
            <li
              key={customer.id}
              className="flex min-h-14 items-center gap-2 rounded-2xl border border-border-hairline bg-bg-surface px-3 py-2"
            >
              <button
                type="button"
                className="min-h-11 min-w-0 flex-1 text-start"
                onClick={() => push({ kind: 'sheet', customerId: customer.id })}
              >
                <span className="block truncate text-sm font-extrabold">{customer.name}</span>
                {/* The balance under the name leaves the name the width of the row. */}
                <span className="flex min-w-0 items-center gap-2 text-xs">
                  <span className="truncate text-ink-muted">{customer.area || t.noArea}</span>
                  {customer.balanceMinor !== 0 ? (
                    <BalanceText balanceMinor={customer.balanceMinor} currency={customer.currency} />
                  ) : null}
                </span>
              </button>
              {canCollect && customer.balanceMinor > 0 ? (
                <Button
                  variant="ghost"
                  size="sm"
                  aria-label={`${t.collect} — ${customer.name}`}
                  onClick={() => openVoucher(customer)}
                >
                  <HandCoins className="h-4 w-4" aria-hidden="true" />
                  {t.collect}
                </Button>
              ) : null}
              <Button variant="secondary" size="sm" onClick={() => onStartInvoice(customer.id)}>
                <FileText className="h-4 w-4" aria-hidden="true" />
                {t.invoice}
              </Button>
            </li>
          ))}
        </ul>
      )}

      {layers.map((layer, index) => {
        // The layers below stay mounted, so closing a dialog returns to the sheet it came from.
        const key = `${layer.kind}-${index}`;
        if (layer.kind === 'receipt')
          return <InvoiceReceipt key={key} invoiceId={layer.invoiceId} onClose={pop} />;
        const customer = layer.kind === 'request' ? undefined : byId(layer.customerId);
        if (layer.kind === 'request') {
          return (
            <ShopPicker key={key} customers={customers} onClose={pop} registerBack={registerPickerBack} />
          );
        }
        if (!customer) return null;
        if (layer.kind === 'voucher') {
          return (
            <VoucherDialog
              key={key}
              customer={customer}
              onClose={() => close(layer)}
              onSavingChange={(saving) => {
                voucherSaving.current = saving;
              }}
            />
          );
        }
        if (layer.kind === 'relocate') {
          return (
            <ShopPicker
              key={key}
              customers={customers}
              moving={customer}
              onClose={pop}
              registerBack={registerPickerBack}
            />
          );
        }
        return (
          <CustomerSheet
            key={key}
            customer={customer}
            canCollect={canCollect}
            canRelocate={mayRelocateShops(effectiveUser)}
            onInvoice={() => onStartInvoice(customer.id)}
            onCollect={() => openVoucher(customer)}
            onRelocate={() => push({ kind: 'relocate', customerId: customer.id })}
            onOpenInvoice={(invoiceId) => push({ kind: 'receipt', invoiceId })}
            onClose={pop}
          />
        );
      })}
    </div>
  );
}

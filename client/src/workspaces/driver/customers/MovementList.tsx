// A shop's invoices and vouchers, newest first, forty at a time.
import { useState } from 'react';
import { SyncBadge } from '../../../app/sync/SyncBadge';
import { Badge, Button, DateTimeText, MoneyText } from '../../../ui';
import { toInvoiceView } from '../../../core/rules/invoice';
import { MOVEMENTS_PAGE, type Movement } from './customerMovements';
import { customerText as t } from './customerTexts';

export interface MovementListProps {
  movements: Movement[];
  /** Opens an invoice's receipt; rows are plain when absent. */
  onOpenInvoice?: (invoiceId: string) => void;
}

function InvoiceRow({
  movement,
  onOpen,
}: {
  movement: Extract<Movement, { kind: 'invoice' }>;
  onOpen?: (id: string) => void;
}) {
  const { invoice } = movement;
  const body = (
    <>
      <span className="min-w-0 flex-1">
        <span className="flex items-center gap-2 text-sm font-bold">
          {t.invoiceRow}
          <span className="zv-num" dir="ltr">
            {toInvoiceView(invoice).displayCode}
          </span>
          {invoice.status === 'voided' ? <Badge tone="danger">{t.voidedInvoice}</Badge> : null}
        </span>
        <span className="block text-xs text-ink-muted">
          <DateTimeText iso={invoice.createdAt} />
        </span>
      </span>
      <span className="text-sm font-extrabold">
        <MoneyText value={invoice.netTotalMinor} cur={invoice.currency} />
      </span>
      <SyncBadge syncState={invoice.syncState} compact />
    </>
  );
  const rowClass = 'flex w-full items-center gap-3 py-2 text-start';
  return onOpen ? (
    <button type="button" className={rowClass} onClick={() => onOpen(invoice.id)}>
      {body}
    </button>
  ) : (
    <div className={rowClass}>{body}</div>
  );
}

function VoucherRow({ movement }: { movement: Extract<Movement, { kind: 'voucher' }> }) {
  const { voucher } = movement;
  return (
    <div className="flex w-full items-center gap-3 py-2">
      <span className="min-w-0 flex-1">
        <span className="flex items-center gap-2 text-sm font-bold">
          {voucher.source === 'manager_hq' ? t.hqVoucher : t.fieldVoucher}
          {voucher.status === 'voided' ? <Badge tone="danger">{t.voidedVoucher}</Badge> : null}
        </span>
        <span className="block truncate text-xs text-ink-muted">
          <DateTimeText iso={voucher.createdAt} />
          {voucher.notes ? ` — ${voucher.notes}` : ''}
        </span>
      </span>
      <span className="text-sm font-extrabold text-brand-deep">
        <MoneyText value={voucher.amountMinor} cur={voucher.currency} />
      </span>
      <SyncBadge syncState={voucher.syncState} compact />
    </div>
  );
}

export function MovementList({ movements, onOpenInvoice }: MovementListProps) {
  const [shownCount, setShownCount] = useState(MOVEMENTS_PAGE);
  const hidden = movements.length - shownCount;
  return (
    <section aria-label={t.movements} className="flex flex-col gap-1">
      <h4 className="text-sm font-extrabold">
        {t.movements} <span className="zv-num">({movements.length})</span>
      </h4>
      {movements.length === 0 ? (
        <p className="py-3 text-sm text-ink-muted">{t.noMovements}</p>
      ) : (
        <ul className="divide-y divide-border-hairline">
          {movements.slice(0, shownCount).map((movement) => (
            <li key={movement.kind === 'invoice' ? movement.invoice.id : movement.voucher.id}>
              {movement.kind === 'invoice' ? (
                <InvoiceRow movement={movement} {...(onOpenInvoice ? { onOpen: onOpenInvoice } : {})} />
              ) : (
                <VoucherRow movement={movement} />
              )}
            </li>
          ))}
        </ul>
      )}
      {hidden > 0 ? (
        <Button variant="ghost" size="sm" onClick={() => setShownCount((count) => count + MOVEMENTS_PAGE)}>
          {t.showMore} <span className="zv-num">+{hidden}</span>
        </Button>
      ) : null}
    </section>
  );
}

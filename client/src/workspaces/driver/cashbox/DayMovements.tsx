// "What happened today" under the cash box, folded until asked for.
import { SyncBadge } from '../../../app/sync/SyncBadge';
import { DateTimeText, MoneyText } from '../../../ui';
import { toInvoiceView } from '../../../core/rules/invoice';
import { cashboxText as t } from './cashboxTexts';
import type { DayMovement } from './dayMovementList';

function Row({ movement, onOpenInvoice }: { movement: DayMovement; onOpenInvoice?: (id: string) => void }) {
  const { record } = movement;
  const title =
    movement.kind === 'invoice'
      ? `${toInvoiceView(movement.record).displayCode} — ${movement.record.customerName}`
      : movement.kind === 'voucher'
        ? `${t.voucherPrefix}${movement.record.customerName}`
        : `${t.expensePrefix}${movement.record.description}`;
  const detail = movement.kind === 'voucher' && movement.record.notes ? ` — ${movement.record.notes}` : '';
  const amount =
    movement.kind === 'invoice'
      ? movement.record.paidMinor
      : movement.kind === 'voucher'
        ? movement.record.amountMinor
        : -movement.record.amountMinor;
  const body = (
    <>
      <span className="min-w-0 flex-1">
        <span className="block truncate text-sm font-bold">{title}</span>
        <span className="block truncate text-xs text-ink-muted">
          <DateTimeText iso={record.createdAt} mode="time" />
          {movement.kind === 'invoice' ? (
            <>
              {' '}
              {t.net} <MoneyText value={movement.record.netTotalMinor} cur={record.currency} />
            </>
          ) : (
            detail
          )}
        </span>
      </span>
      <span className={`text-sm font-extrabold ${amount < 0 ? 'text-danger' : ''}`}>
        <MoneyText value={amount} cur={record.currency} />
      </span>
      <SyncBadge syncState={record.syncState} compact />
    </>
  );
  const rowClass = 'flex min-h-11 w-full items-center gap-3 py-2 text-start';
  if (movement.kind === 'invoice' && onOpenInvoice) {
    return (
      <button type="button" className={rowClass} onClick={() => onOpenInvoice(record.id)}>
        {body}
      </button>
    );
  }
  return <div className={rowClass}>{body}</div>;
}

export function DayMovements({
  movements,
  onOpenInvoice,
}: {
  movements: DayMovement[];
  onOpenInvoice?: (invoiceId: string) => void;
}) {
  return (
    <details className="rounded-2xl border border-border-hairline bg-bg-surface p-4">
      <summary className="flex min-h-11 cursor-pointer items-center gap-1 text-sm font-extrabold">
        {t.dayMovements} <span className="zv-num">({movements.length})</span>
      </summary>
      {movements.length === 0 ? (
        <p className="pt-3 text-sm text-ink-muted">{t.noDayMovements}</p>
      ) : (
        <ul className="mt-2 divide-y divide-border-hairline">
          {movements.map((movement) => (
            <li key={`${movement.kind}-${movement.record.id}`}>
              <Row movement={movement} {...(onOpenInvoice ? { onOpenInvoice } : {})} />
            </li>
          ))}
        </ul>
      )}
    </details>
  );
}

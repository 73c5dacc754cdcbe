// The driver's cash box for the business day: what should be in hand, the expenses, the handover
// and what the manager made of it.
import { Lock, Plus } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { businessDateOf, type Currency, type Settlement } from '../../../core/store';
import { useQuery } from '../../../app/query/useQuery';
import { useApp } from '../../../app/session/AppContext';
import { Badge, Button, MoneyText, useBusyAction } from '../../../ui';
import { errorText } from '../customers/errorText';
import { InvoiceReceipt } from '../receipt/InvoiceReceipt';
import { cashboxText as t, SETTLEMENT_BADGES } from './cashboxTexts';
import {
  computeDayFigures,
  documentsAfter,
  hasDayActivity,
  hasUsdFigures,
  isDayOpen,
  isSupplementaryOpen,
  pickTodaySettlement,
  settlementWindowStart,
  type JustSubmitted,
} from '../../../core/rules/dayFigures';
import { dayMovements } from './dayMovementList';
import { DayMovements } from './DayMovements';
import { ExpenseDialog } from './ExpenseDialog';
import { HandoverForm } from './HandoverForm';
import { driverDayDocuments, driverDaySettlements } from '../../../core/store/queries';
import type { SettlementInput } from '../../../core/actions/submitDriverEodSettlement';
import { useCashboxActions } from './useCashboxActions';

const EMPTY_DAY = { invoices: [], vouchers: [], expenses: [] };
const NO_SETTLEMENTS: Settlement[] = [];

function NetCard(props: {
  label: string;
  currency: Currency;
  expected: number;
  collected: number;
  spent: number;
}) {
  return (
    <div className="flex flex-col gap-1 rounded-2xl bg-bg-subtle p-4">
      <span className="text-xs text-ink-muted">{props.label}</span>
      <span className={`text-2xl font-extrabold ${props.expected < 0 ? 'text-danger' : ''}`}>
        <MoneyText value={props.expected} cur={props.currency} />
      </span>
      <span className="text-xs text-ink-secondary">
        {t.collected} <MoneyText value={props.collected} cur={props.currency} />
        {props.spent > 0 ? (
          <>
            {' · '}
            {t.spent} <MoneyText value={props.spent} cur={props.currency} />
          </>
        ) : null}
      </span>
    </div>
  );
}

export interface CashboxTabProps {
  footer?: ReactNode;
  /** Back closes the tab's receipt or expense dialog before the shell goes home. */
  registerBack?: (handler: (() => boolean) | null) => void;
}

export function CashboxTab({ footer, registerBack }: CashboxTabProps) {
  const { effectiveUser, activeCompany, writeContext } = useApp();
  const { submitSettlement } = useCashboxActions();
  const companyId = activeCompany?.id ?? '';
  const driverId = effectiveUser?.id ?? '';
  const date = businessDateOf(writeContext().now());
  const documents = useQuery(driverDayDocuments, companyId, driverId, date) ?? EMPTY_DAY;
  const settlements = useQuery(driverDaySettlements, companyId, driverId, date) ?? NO_SETTLEMENTS;
  const [expenseOpen, setExpenseOpen] = useState(false);
  const [receiptId, setReceiptId] = useState<string | null>(null);
  const [justSubmitted, setJustSubmitted] = useState<JustSubmitted | null>(null);
  const [error, setError] = useState<string | null>(null);

  const figures = computeDayFigures(documents);
  const settlement = pickTodaySettlement(settlements);
  // After a handover that stands, only what came since is still to hand over.
  const remainderDocuments = documentsAfter(documents, date, settlementWindowStart(settlements));
  const remainder = computeDayFigures(remainderDocuments);
  const supplementary = isSupplementaryOpen(
    settlement,
    hasDayActivity(remainder, remainderDocuments),
    date,
    justSubmitted,
  );
  const showUsd = hasUsdFigures(figures);
  const open = isDayOpen(settlement, date, justSubmitted) || supplementary;
  const badge = settlement ? SETTLEMENT_BADGES[settlement.status] : null;

  const back = useRef<() => boolean>(() => false);
  useLayoutEffect(() => {
    back.current = () => {
      if (receiptId !== null) {
        setReceiptId(null);
        return true;
      }
      if (expenseOpen) {
        setExpenseOpen(false);
        return true;
      }
      return false;
    };
  });
  const layered = receiptId !== null || expenseOpen;
  useEffect(() => {
    if (!registerBack) return undefined;
    registerBack(layered ? () => back.current() : null);
    return () => registerBack(null);
  }, [registerBack, layered]);

  const { run, busy } = useBusyAction(async (input: SettlementInput) => {
    setError(null);
    const before: JustSubmitted = {
      date,
      settlementId: settlement?.id ?? null,
      status: settlement?.status ?? null,
    };
    try {
      await submitSettlement(input);
      setJustSubmitted(before);
    } catch (failure) {
      setError(errorText(failure, t.submitFailed));
    }
  });

  const closedText = () => {
    // Closed without a standing settlement: this view has just handed over, the record is on its way.
    if (!settlement || settlement.status === 'disputed' || settlement.status === 'superseded') {
      return t.sentNotVisible;
    }
    return (
      <>
        {t.handedPrefix}
        <MoneyText value={settlement.handedSyp} cur="SYP" />
        {settlement.handedUsdCents > 0 ? (
          <>
            {t.handedJoin}
            <MoneyText value={settlement.handedUsdCents} cur="USD" />
          </>
        ) : null}
      </>
    );
  };

  return (
    <div className="flex flex-col gap-4">
      <section className="flex flex-col gap-3 rounded-2xl border border-border-hairline bg-bg-surface p-4">
        <div className="flex items-center justify-between">
          <h2 className="text-base font-extrabold">{t.title}</h2>
          {open ? (
            <Button size="sm" variant="secondary" onClick={() => setExpenseOpen(true)}>
              <Plus className="h-4 w-4" aria-hidden="true" />
              {t.addExpense}
            </Button>
          ) : (
            <Badge tone="neutral">
              <Lock className="me-1 inline h-3 w-3" aria-hidden="true" />
              {t.locked}
            </Badge>
          )}
        </div>
        <NetCard
          label={t.netSyp}
          currency="SYP"
          expected={figures.expectedSyp}
          collected={figures.collectedSyp}
          spent={figures.expensesSyp}
        />
        {showUsd ? (
          <NetCard
            label={t.netUsd}
            currency="USD"
            expected={figures.expectedUsdCents}
            collected={figures.collectedUsdCents}
            spent={figures.expensesUsdCents}
          />
        ) : null}
      </section>

      <section
        aria-label={t.closeDay}
        className="flex flex-col gap-3 rounded-2xl border border-border-hairline bg-bg-surface p-4"
      >
        <div className="flex items-center justify-between gap-2">
          <h3 className="text-sm font-extrabold">{t.closeDay}</h3>
          {badge ? <Badge tone={badge.tone}>{badge.label}</Badge> : null}
        </div>
        {settlement?.status === 'disputed' ? (
          <div className="rounded-xl bg-danger-soft p-3 text-sm text-danger">
            <p className="font-bold">{t.disputed}</p>
            {settlement.notes ? <p>{`${t.managerNote}${settlement.notes}`}</p> : null}
          </div>
        ) : null}
        {!open ? (
          <p className="text-sm font-bold">{closedText()}</p>
        ) : supplementary ? (
          <>
            <p className="text-sm font-bold text-ink-secondary">{closedText()}</p>
            <div className="flex flex-col gap-2 rounded-xl bg-warn-soft p-3" role="status">
              <p className="text-sm font-extrabold text-warn">{t.remainderTitle}</p>
              <p className="text-sm">{t.remainderText}</p>
              <p className="flex flex-wrap gap-x-3 text-lg font-extrabold" aria-label={t.remainderTitle}>
                <MoneyText value={remainder.expectedSyp} cur="SYP" />
                {remainder.expectedUsdCents !== 0 ? (
                  <MoneyText value={remainder.expectedUsdCents} cur="USD" />
                ) : null}
              </p>
            </div>
            <HandoverForm
              key={`${settlement?.id ?? 'none'}-${remainder.expectedSyp}-${remainder.expectedUsdCents}`}
              figures={remainder}
              showUsd={hasUsdFigures(remainder)}
              busy={busy}
              error={error}
              onSubmit={run}
            />
          </>
        ) : hasDayActivity(figures, documents) ? (
          <HandoverForm
            key={`${settlement?.id ?? 'none'}-${figures.expectedSyp}-${figures.expectedUsdCents}`}
            figures={figures}
            showUsd={showUsd}
            busy={busy}
            error={error}
            onSubmit={run}
          />
        ) : (
          <p className="text-sm text-ink-muted">{t.noActivity}</p>
        )}
      </section>

      <DayMovements movements={dayMovements(documents)} onOpenInvoice={setReceiptId} />
      {footer}
      {expenseOpen ? <ExpenseDialog onClose={() => setExpenseOpen(false)} /> : null}
      {receiptId ? <InvoiceReceipt invoiceId={receiptId} onClose={() => setReceiptId(null)} /> : null}
    </div>
  );
}

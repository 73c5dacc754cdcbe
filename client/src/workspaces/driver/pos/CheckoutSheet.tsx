// The payment of the composed invoice under the customer's credit limit: cash in full, on
// credit, or a typed part, with a note; it saves once and cannot be closed while saving.
import { Pencil, Trash2 } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { Currency } from '../../../core/store';
import { Button, Field, Modal, MoneyText, QuantityText } from '../../../ui';
import { formatMoney } from '../../../core/store';
import { formatMoneyInput, parseMoneyInput } from '../../../core/rules/invoice';
import type { Cart } from '../../../core/rules/invoice/cart';
import { creditSituation, paymentRefusal, typedShortfall, type CreditInput } from './creditRules';
import { limitShortfallText, posText } from './posTexts';

export type CartLineRef = { kind: 'sale' | 'return'; id: string };

export interface CheckoutSheetProps {
  customerName: string;
  currency: Currency;
  cart: Cart;
  netMinor: number;
  previousBalanceMinor: number;
  creditLimitMinor: number | undefined;
  saving: boolean;
  onEditLine: (ref: CartLineRef) => void;
  onRemoveLine: (ref: CartLineRef) => void;
  onEmptyCart: () => void;
  onNotesChange: (notes: string) => void;
  /** Stores the invoice; answers the sentence to show when it could not. */
  onCommit: (paidMinor: number) => Promise<string | null>;
  onClose: () => void;
}

function Row({ label, value, currency }: { label: string; value: number; currency: Currency }) {
  return (
    <div className="flex items-center justify-between gap-3 text-sm">
      <span className="text-ink-secondary">{label}</span>
      <span className="font-extrabold">
        <MoneyText value={value} cur={currency} />
      </span>
    </div>
  );
}

export function CheckoutSheet(props: CheckoutSheetProps) {
  const { cart, currency, netMinor, previousBalanceMinor, creditLimitMinor, saving, onClose } = props;
  const input: CreditInput = { netMinor, previousBalanceMinor, creditLimitMinor };
  const situation = creditSituation(input);
  const [error, setError] = useState<string | null>(null);
  const [panelOpen, setPanelOpen] = useState(cart.notes.trim() !== '');
  const [typedAmount, setTypedAmount] = useState<string | null>(null);
  const amountText = typedAmount ?? formatMoneyInput(netMinor, currency);
  const reading = parseMoneyInput(amountText, currency);
  const shortfall = reading.valid ? typedShortfall(input, situation, reading.minor) : null;
  const cartEmpty = cart.lines.length === 0 && cart.returns.length === 0;
  // The panel opens below the pay buttons, often past the bottom of a phone's screen.
  const panelRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (panelOpen) panelRef.current?.scrollIntoView?.({ block: 'nearest', behavior: 'smooth' });
  }, [panelOpen]);

  useEffect(() => {
    if (cartEmpty && !saving) onClose();
  }, [cartEmpty, saving, onClose]);

  const save = async (amount: number) => {
    if (saving) return;
    setError(null);
    if (cartEmpty) return setError(posText.needOneLine);
    const paid = Math.max(0, amount);
    const refusal = paymentRefusal(input, paid, currency);
    if (refusal !== null) {
      setError(refusal);
      setPanelOpen(true);
      return;
    }
    setError(await props.onCommit(paid));
  };
  const saveTyped = () => {
    if (!reading.valid) return setError(posText.amountRequiredBeforeSave);
    return save(reading.minor);
  };
  const savingLabel = (label: string) => (saving ? posText.saving : label);

  return (
    <Modal title={`${posText.checkoutTitle}${props.customerName}`} onClose={onClose} preventClose={saving}>
      <div className="flex flex-col gap-4">
        <div className="flex flex-col gap-2 rounded-2xl bg-bg-subtle p-3">
          <Row label={posText.netTotal} value={netMinor} currency={currency} />
          {previousBalanceMinor === 0 ? null : (
            <>
              <Row label={posText.previousBalance} value={previousBalanceMinor} currency={currency} />
              <Row label={posText.totalBalance} value={situation.totalBalance} currency={currency} />
            </>
          )}
        </div>

        <ul className="flex flex-col gap-1.5" aria-label={posText.netTotal}>
          {[
            ...cart.lines.map((line) => ({
              ref: { kind: 'sale' as const, id: line.id },
              line,
              total: line.lineTotalMinor,
              bonus: line.isBonusFree,
            })),
            ...cart.returns.map((line) => ({
              ref: { kind: 'return' as const, id: line.id },
              line,
              total: -line.lineTotalMinor,
              bonus: false,
            })),
          ].map(({ ref, line, total, bonus }) => (
            <li key={ref.id} className="flex items-center gap-2 text-sm">
              <span className="min-w-0 flex-1 truncate">
                {ref.kind === 'return' ? `${posText.returnTag} ` : ''}
                {line.productName} ·{' '}
                <QuantityText unit={line.unit} quantity={line.quantity} quantityMilli={line.quantityMilli} />
              </span>
              {bonus ? (
                <span className="shrink-0 font-bold text-brand-deep">
                  {posText.bonusTag} {posText.free}
                </span>
              ) : (
                <MoneyText value={total} cur={currency} />
              )}
              <button
                type="button"
                aria-label={`تعديل ${line.productName}`}
                disabled={saving}
                onClick={() => props.onEditLine(ref)}
                className="inline-flex h-11 w-11 items-center justify-center"
              >
                <Pencil className="h-4 w-4" aria-hidden="true" />
              </button>
              <button
                type="button"
                aria-label={`${posText.deleteLine} ${line.productName}`}
                disabled={saving}
                onClick={() => props.onRemoveLine(ref)}
                className="inline-flex h-11 w-11 items-center justify-center text-danger"
              >
                <Trash2 className="h-4 w-4" aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
        <Button variant="ghost" size="sm" disabled={saving} onClick={props.onEmptyCart}>
          {posText.emptyCart}
        </Button>

        {situation.hasLimit && situation.over && !situation.cashOnly ? (
          <div className="rounded-2xl bg-warn-soft p-3 text-sm text-warn">
            <p className="font-bold">{posText.limitWarning}</p>
            <p>
              {posText.limitLabel}
              <MoneyText value={situation.limit} cur={currency} />
              {posText.excessLabel}{' '}
              <MoneyText value={situation.totalBalance - situation.limit} cur={currency} />
            </p>
          </div>
        ) : null}

        {situation.choice === 'save-only' ? (
          <Button fullWidth size="lg" disabled={saving} onClick={() => void save(0)}>
            {savingLabel(posText.saveInvoice)}
          </Button>
        ) : (
          <div className="flex gap-2">
            <Button
              fullWidth
              size="lg"
              disabled={saving}
              onClick={() => void save(netMinor)}
              className="flex-col"
            >
              <span>{savingLabel(posText.cashInFull)}</span>
              <span className="text-xs font-normal">
                {situation.choice === 'cash-only' ? `${posText.cashOnlyCaption} · ` : ''}
                <MoneyText value={netMinor} cur={currency} />
              </span>
            </Button>
            {situation.choice === 'cash-or-credit' ? (
              <Button
                fullWidth
                size="lg"
                variant="secondary"
                disabled={saving || situation.over}
                onClick={() => void save(0)}
                className="flex-col"
              >
                <span>{savingLabel(posText.onCredit)}</span>
                <span className="text-xs font-normal">
                  {situation.over ? posText.overLimitCaption : posText.paidZeroCaption}
                </span>
              </Button>
            ) : null}
          </div>
        )}

        <Button
          variant="outline"
          size="sm"
          aria-expanded={panelOpen}
          onClick={() => setPanelOpen(!panelOpen)}
        >
          {netMinor > 0 ? posText.partialPanel : posText.notePanel}
        </Button>
        {panelOpen ? (
          <div
            ref={panelRef}
            className="flex scroll-mb-4 flex-col gap-3 rounded-2xl border border-border-hairline p-3"
          >
            {netMinor > 0 ? (
              <>
                <Field
                  label={posText.paidAmount}
                  error={reading.valid ? undefined : posText.amountUnreadable}
                >
                  <input
                    inputMode="decimal"
                    dir="ltr"
                    value={amountText}
                    disabled={saving}
                    onChange={(event) => setTypedAmount(event.target.value)}
                    className="zv-num min-h-12 rounded-2xl border border-border-hairline bg-bg-surface px-3"
                  />
                </Field>
                <div className="flex flex-wrap gap-2">
                  {situation.minimumCash > 0 ? (
                    <Button
                      variant="secondary"
                      size="sm"
                      onClick={() => setTypedAmount(formatMoneyInput(situation.minimumCash, currency))}
                    >
                      {posText.minimumCash}
                    </Button>
                  ) : null}
                  {situation.totalBalance > 0 ? (
                    <Button
                      variant="secondary"
                      size="sm"
                      onClick={() => setTypedAmount(formatMoneyInput(situation.totalBalance, currency))}
                    >
                      {posText.fullBalance}
                    </Button>
                  ) : null}
                  <Button variant="secondary" size="sm" onClick={() => setTypedAmount('0')}>
                    {posText.zero}
                  </Button>
                </div>
                {reading.valid ? (
                  <Row
                    label={posText.balanceDue}
                    value={situation.totalBalance - reading.minor}
                    currency={currency}
                  />
                ) : null}
                {shortfall === null ? null : (
                  <p className="text-sm font-bold text-danger">
                    {limitShortfallText(formatMoney(shortfall, currency))}
                  </p>
                )}
                <Button fullWidth disabled={saving || shortfall !== null} onClick={() => void saveTyped()}>
                  {savingLabel(posText.confirmTyped)}
                </Button>
              </>
            ) : null}
            <Field label={posText.note}>
              <textarea
                value={cart.notes}
                disabled={saving}
                onChange={(event) => props.onNotesChange(event.target.value)}
                className="min-h-20 rounded-2xl border border-border-hairline bg-bg-surface px-3 py-2"
              />
            </Field>
          </div>
        ) : null}

        {error === null ? null : (
          <p role="alert" className="rounded-2xl bg-danger-soft px-3 py-2 text-sm font-bold text-danger">
            {error}
          </p>
        )}
      </div>
    </Modal>
  );
}

// Handing the day's cash over: the matching amounts with one swipe, or the amounts actually
// handed with their differences and a note.
import { useState } from 'react';
import { Button, Field, MoneyText, SwipeToConfirm } from '../../../ui';
import { formatMoneyInput, parseMoneyInput } from '../../../core/rules/invoice';
import { cashboxText as t } from './cashboxTexts';
import { matchingHandover, type DayFigures } from '../../../core/rules/dayFigures';
import type { SettlementInput } from '../../../core/actions/submitDriverEodSettlement';

export interface HandoverFormProps {
  figures: DayFigures;
  showUsd: boolean;
  busy: boolean;
  error: string | null;
  onSubmit: (input: SettlementInput) => Promise<unknown>;
}

const inputClass =
  'zv-num min-h-12 rounded-xl border border-border-strong bg-bg-surface px-3 text-lg font-extrabold';

export function HandoverForm({ figures, showUsd, busy, error, onSubmit }: HandoverFormProps) {
  const matching = matchingHandover(figures);
  const [typing, setTyping] = useState(false);
  const [sypText, setSypText] = useState(formatMoneyInput(matching.handedSyp, 'SYP') || '0');
  const [usdText, setUsdText] = useState(formatMoneyInput(matching.handedUsdCents, 'USD') || '0');
  const [notes, setNotes] = useState('');
  const [typedError, setTypedError] = useState<string | null>(null);
  const syp = parseMoneyInput(sypText, 'SYP');
  const usd = showUsd ? parseMoneyInput(usdText, 'USD') : ({ valid: true, minor: 0 } as const);
  const bothValid = syp.valid && usd.valid;
  const sypDifference = syp.minor - figures.expectedSyp;
  const usdDifference = usd.minor - figures.expectedUsdCents;
  const overspent = figures.expectedSyp < 0 || figures.expectedUsdCents < 0;

  const submitTyped = () => {
    if (!bothValid) return setTypedError(t.confirmTypedInvalid);
    setTypedError(null);
    return onSubmit({ handedSyp: syp.minor, handedUsdCents: usd.minor, notes });
  };
  const shownError = typedError ?? error;

  return (
    <div className="flex flex-col gap-3">
      {overspent ? <p className="rounded-xl bg-warn-soft p-3 text-sm text-warn">{t.overspent}</p> : null}
      {typing ? (
        <div className="flex flex-col gap-3">
          <div className="flex items-center justify-between">
            <h4 className="text-sm font-extrabold">{t.actualAmounts}</h4>
            <Button variant="ghost" size="sm" onClick={() => setTyping(false)}>
              {t.backToMatching}
            </Button>
          </div>
          <Field label={t.handedSyp}>
            <input
              inputMode="decimal"
              dir="ltr"
              value={sypText}
              onChange={(e) => setSypText(e.target.value)}
              className={inputClass}
            />
          </Field>
          {showUsd ? (
            <Field label={t.handedUsd}>
              <input
                inputMode="decimal"
                dir="ltr"
                value={usdText}
                onChange={(e) => setUsdText(e.target.value)}
                className={inputClass}
              />
            </Field>
          ) : null}
          {!bothValid ? (
            <p className="text-sm font-bold text-danger">{t.amountsInvalid}</p>
          ) : sypDifference !== 0 || (showUsd && usdDifference !== 0) ? (
            <p className="flex flex-wrap gap-2 text-sm font-bold" aria-label={t.recordedDifference}>
              {t.recordedDifference}
              {sypDifference !== 0 ? <MoneyText value={sypDifference} cur="SYP" showSign /> : null}
              {showUsd && usdDifference !== 0 ? <MoneyText value={usdDifference} cur="USD" showSign /> : null}
            </p>
          ) : null}
          <Field label={t.differenceNote}>
            <input
              value={notes}
              onChange={(e) => setNotes(e.target.value)}
              className="min-h-12 rounded-xl border border-border-strong bg-bg-surface px-3 text-sm"
            />
          </Field>
          <SwipeToConfirm label={t.confirmTyped} disabled={busy} onConfirmed={submitTyped} />
        </div>
      ) : (
        <div className="flex flex-col gap-2">
          <SwipeToConfirm
            label={t.handOverMatching}
            disabled={busy}
            onConfirmed={() =>
              onSubmit({ handedSyp: matching.handedSyp, handedUsdCents: matching.handedUsdCents })
            }
          />
          <Button variant="ghost" size="sm" onClick={() => setTyping(true)}>
            {t.recordDifference}
          </Button>
        </div>
      )}
      {shownError ? (
        <p role="alert" className="text-sm font-bold text-danger">
          {shownError}
        </p>
      ) : null}
    </div>
  );
}

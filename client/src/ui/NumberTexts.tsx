import {
  currencyOf,
  dateTimeText,
  moneyFigures,
  quantityFigures,
  rateFigures,
  splitNumericText,
  unitLabel,
  EMPTY_MARK,
  type DateTimeMode,
} from '../core/rules/numberFigures';

function Figures({ children }: { children: string }) {
  return (
    <span className="zv-num" dir="ltr">
      {children}
    </span>
  );
}

export function NumericText({ value }: { value: string | number }) {
  const { figures, unit } = splitNumericText(value);
  if (unit === undefined) return <Figures>{figures}</Figures>;
  return (
    <span>
      <Figures>{figures}</Figures> {unit}
    </span>
  );
}

export function MoneyText({
  value,
  cur,
  showSign = false,
}: {
  value: unknown;
  cur: unknown;
  showSign?: boolean;
}) {
  const currency = currencyOf(cur);
  const figures = moneyFigures(value, currency, showSign);
  if (currency === 'USD') return <Figures>{figures}</Figures>;
  return (
    <span>
      <Figures>{figures}</Figures> ل.س
    </span>
  );
}

export function QuantityText({
  unit,
  quantity,
  quantityMilli,
}: {
  unit: unknown;
  quantity?: unknown;
  quantityMilli?: unknown;
}) {
  return (
    <span>
      <Figures>{quantityFigures(unit, quantity, quantityMilli)}</Figures> {unitLabel(unit)}
    </span>
  );
}

export function LtrText({ value }: { value: string | number | null | undefined }) {
  const text = value === null || value === undefined ? '' : String(value);
  return text.trim() === '' ? <span>{EMPTY_MARK}</span> : <Figures>{text}</Figures>;
}

export function DateTimeText({ iso, mode = 'datetime' }: { iso: unknown; mode?: DateTimeMode }) {
  const text = dateTimeText(iso, mode);
  return text === EMPTY_MARK ? <span>{EMPTY_MARK}</span> : <Figures>{text}</Figures>;
}

export function RateText({ sypPerUsd }: { sypPerUsd: unknown }) {
  return (
    <span>
      <Figures>1$</Figures> = <Figures>{rateFigures(sypPerUsd)}</Figures> ل.س
    </span>
  );
}

import type { Currency } from '../../../core/store';
import { MoneyText } from '../../../ui';
import { customerText } from './customerTexts';

/** A balance as the driver reads it: owed in red, a credit in the shop's favour after "له:". */
export function BalanceText({ balanceMinor, currency }: { balanceMinor: number; currency: Currency }) {
  if (balanceMinor < 0) {
    return (
      <span className="font-extrabold text-brand-deep">
        {customerText.creditPrefix}
        <MoneyText value={-balanceMinor} cur={currency} />
      </span>
    );
  }
  return (
    <span className={`font-extrabold ${balanceMinor > 0 ? 'text-danger' : ''}`}>
      <MoneyText value={balanceMinor} cur={currency} />
    </span>
  );
}

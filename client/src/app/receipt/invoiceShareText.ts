// The invoice as a chat message: plain lines, every amount with its currency.
import { formatBusinessDateTime, formatMoney } from '../../core/store';
import type { Company } from '../../core/store/records';
import { uiText } from '../../ui/texts';
import type { InvoiceView } from '../../core/rules/invoice/invoiceView';
import { receiptText, SHARE_RULE } from './receiptTexts';

const t = uiText.invoice;

export function invoiceShareText(
  view: InvoiceView,
  company: Pick<Company, 'name' | 'invoiceFooterNote'>,
): string {
  const money = (amount: number) => formatMoney(amount, view.currency);
  const name = company.name.trim();
  const note = company.invoiceFooterNote?.trim() ?? '';
  const date = formatBusinessDateTime(view.createdAt);
  const lines: string[] = [
    name === '' ? '' : `*${name}*`,
    `${t.title} ${view.displayCode}`,
    view.numberProvisional ? `${view.invoiceCode} (${t.provisionalNumber})` : view.invoiceCode,
    view.customerName.trim() === '' ? '' : `${t.customerName}: ${view.customerName}`,
    date === '' ? '' : `${t.date}: ${date}`,
    SHARE_RULE,
    ...view.items.map((item) =>
      item.isBonusFree
        ? `- ${item.productName} (${item.qtyDisplay} ${item.unitLabel} - ${receiptText.bonusTextSuffix})`
        : `- ${item.productName} (${item.qtyDisplay} ${item.unitLabel} × ${money(item.unitPriceMinor)}) = ${money(item.lineTotalMinor)}`,
    ),
    ...view.returns.map(
      (line, index) =>
        `${index === 0 ? '\n' : ''}[${t.returnTag}] ${line.productName} (${line.qtyDisplay} ${line.unitLabel}) = -${money(line.lineTotalMinor)}`,
    ),
    SHARE_RULE,
    `${t.netInvoice}: ${money(view.netTotalMinor)}`,
    `${t.previousBalance}: ${money(view.previousBalanceMinor)}`,
    `${t.totalBalance}: ${money(view.totalBalanceMinor)}`,
    `${t.payment}: ${money(view.paidMinor)}`,
    `*${t.balanceDue}: ${money(view.newBalanceDueMinor)}*`,
    ...(note === '' ? [] : [SHARE_RULE, note]),
    SHARE_RULE,
    t.footerBrand,
  ];
  return lines.filter((line) => line !== '').join('\n');
}

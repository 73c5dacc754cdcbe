// The short account statement of a shop, sent through the chat service.
import { formatBusinessDateTime, formatMoney, todayBusinessDate, whole } from '../../core/store';
import type { Customer, Invoice, Voucher } from '../../core/store/records';
import { uiText } from '../../ui/texts';
import { toInvoiceView } from '../../core/rules/invoice/invoiceView';
import { browserChatDevice, openChat, type ChatDevice, type ChatOutcome } from './chatLink';
import { normalizeChatPhone } from './chatPhone';
import { receiptText, SHARE_RULE } from './receiptTexts';

const s = receiptText.statement;

export interface CustomerStatementInput {
  customer: Pick<Customer, 'name' | 'area' | 'phone' | 'currency' | 'balanceMinor'>;
  companyName: string;
  companyPhone: string;
  lastInvoice?: Invoice;
  lastVoucher?: Pick<Voucher, 'amountMinor' | 'currency' | 'createdAt'>;
  /** A business date key; today's when absent. */
  statementDate?: string;
  phoneOverride?: string;
}

function bracketedTime(iso: string): string {
  const shown = formatBusinessDateTime(iso);
  return shown === '' ? '' : ` (${shown})`;
}

export function customerStatementText(input: CustomerStatementInput, now: Date = new Date()): string {
  const { customer, lastInvoice, lastVoucher } = input;
  const currency = customer.currency === 'USD' ? 'USD' : 'SYP';
  const date = input.statementDate?.trim() || todayBusinessDate(now);
  const balance = whole(customer.balanceMinor);
  const company = input.companyName.trim() || s.fallbackCompany;
  const area = customer.area.trim();
  const phone = input.companyPhone.trim();

  const balanceLine =
    balance > 0
      ? `*${s.due}${formatMoney(balance, currency)}*`
      : balance < 0
        ? `*${s.credit}${formatMoney(-balance, currency)}*`
        : s.settled;

  const lines = [
    `*${company}*`,
    s.title,
    `${uiText.invoice.date}: ${date}`,
    SHARE_RULE,
    `${uiText.invoice.customerName}: ${customer.name}${area === '' ? '' : ` (${area})`}`,
    `${s.currency}${currency === 'USD' ? s.currencyUsd : s.currencySyp}`,
    balanceLine,
  ];
  if (lastInvoice) {
    const view = toInvoiceView(lastInvoice);
    const paid =
      view.paidMinor > 0 ? ` — ${uiText.invoice.payment} ${formatMoney(view.paidMinor, view.currency)}` : '';
    lines.push(
      `${s.lastInvoice}${view.invoiceNumber} — ${uiText.invoice.netInvoice} ${formatMoney(view.netTotalMinor, view.currency)}${paid}${bracketedTime(view.createdAt)}`,
    );
  }
  if (lastVoucher) {
    lines.push(
      `${s.lastVoucher}${formatMoney(lastVoucher.amountMinor, lastVoucher.currency === 'USD' ? 'USD' : 'SYP')}${bracketedTime(lastVoucher.createdAt)}`,
    );
  }
  if (phone !== '') lines.push(`${s.companyPhone}${phone}`);
  lines.push(SHARE_RULE, uiText.invoice.footerBrand);
  return lines.join('\n');
}

export interface StatementShare {
  /** The digits the chat was opened with; undefined when the phone could not be read. */
  normalizedPhone: string | undefined;
  /** A notice to show when the chat did not open as asked. */
  notice: ChatOutcome | undefined;
}

export async function shareCustomerStatement(
  input: CustomerStatementInput,
  device: ChatDevice = browserChatDevice,
  now: Date = new Date(),
): Promise<StatementShare> {
  const normalizedPhone = normalizeChatPhone(input.phoneOverride || input.customer.phone);
  const notice = await openChat(normalizedPhone, customerStatementText(input, now), device);
  return { normalizedPhone, notice };
}

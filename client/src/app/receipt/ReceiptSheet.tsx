// The printable receipt itself, in the layout of the chosen paper. Figures are the kit's number
// texts; item prices and line totals go without the currency, totals with it.
import type { ReactNode } from 'react';
import { formatMoney } from '../../core/store';
import type { Company } from '../../core/store/records';
import { AppLogo, DateTimeText, MoneyText, NumericText, QuantityText } from '../../ui';
import { uiText } from '../../ui/texts';
import type { InvoiceView, InvoiceViewItem, InvoiceViewReturn } from '../../core/rules/invoice/invoiceView';
import { stacksHeader, usesItemTable, type PaperMode } from './paperSettings';
import { receiptText } from './receiptTexts';

const t = uiText.invoice;

export type ReceiptCompany = Pick<Company, 'name' | 'address' | 'phone' | 'logoUrl' | 'invoiceFooterNote'>;

interface ReceiptSheetProps {
  view: InvoiceView;
  company: ReceiptCompany;
  paper: PaperMode;
  voided: boolean;
}

function Plain({ amount, view }: { amount: number; view: InvoiceView }) {
  return <NumericText value={formatMoney(amount, view.currency, false)} />;
}

function Quantity({ line }: { line: InvoiceViewItem | InvoiceViewReturn }) {
  return <QuantityText unit={line.unit} quantity={line.quantity} quantityMilli={line.quantityMilli} />;
}

function HeaderField({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex min-w-0 gap-1">
      <dt className="shrink-0 font-bold">{`${label}:`}</dt>
      <dd className="min-w-0 break-words">{children}</dd>
    </div>
  );
}

function ItemTable({ view }: { view: InvoiceView }) {
  return (
    <table className="w-full border-collapse text-start">
      <thead>
        <tr className="border-b-2 border-black">
          <th className="py-1 text-start">{t.itemCol}</th>
          <th className="py-1 text-center">{t.qtyCol}</th>
          <th className="py-1 text-center">{t.priceCol}</th>
          <th className="py-1 text-end">{t.totalCol}</th>
        </tr>
      </thead>
      <tbody>
        {view.items.map((item, index) => (
          <tr
            key={`i-${index}`}
            className="border-b border-dashed border-black/40"
            data-testid="receipt-item"
          >
            <td className="py-1">
              {item.productName}
              {item.isBonusFree ? <span className="ms-1 font-extrabold">{receiptText.bonus}</span> : null}
            </td>
            <td className="py-1 text-center">
              <Quantity line={item} />
            </td>
            <td className="py-1 text-center">
              {item.isBonusFree ? receiptText.free : <Plain amount={item.unitPriceMinor} view={view} />}
            </td>
            <td className="py-1 text-end">
              {item.isBonusFree ? receiptText.free : <Plain amount={item.lineTotalMinor} view={view} />}
            </td>
          </tr>
        ))}
        {view.returns.map((line, index) => (
          <tr
            key={`r-${index}`}
            className="border-b border-dashed border-black/40"
            data-testid="receipt-return"
          >
            <td className="py-1">
              <span className="me-1 font-extrabold">{`[${t.returnTag}]`}</span>
              {line.productName}
            </td>
            <td className="py-1 text-center">
              <Quantity line={line} />
            </td>
            <td className="py-1 text-center">
              <Plain amount={line.unitPriceMinor} view={view} />
            </td>
            <td className="py-1 text-end">
              <Plain amount={-line.lineTotalMinor} view={view} />
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function ItemList({ view }: { view: InvoiceView }) {
  return (
    <ul className="flex flex-col">
      {view.items.map((item, index) => (
        <li
          key={`i-${index}`}
          className="border-b border-dashed border-black/40 py-1"
          data-testid="receipt-item"
        >
          <p className="font-bold">
            {item.productName}
            {item.isBonusFree ? (
              <span className="ms-1 font-extrabold">{`(${receiptText.bonus})`}</span>
            ) : null}
          </p>
          <p className="flex justify-between gap-2 text-[0.92em]">
            <span>
              <Quantity line={item} />{' '}
              {item.isBonusFree ? (
                `- ${receiptText.free}`
              ) : (
                <>
                  × <Plain amount={item.unitPriceMinor} view={view} />
                </>
              )}
            </span>
            <span className="font-bold">
              {item.isBonusFree ? receiptText.free : <Plain amount={item.lineTotalMinor} view={view} />}
            </span>
          </p>
        </li>
      ))}
      {view.returns.map((line, index) => (
        <li
          key={`r-${index}`}
          className="border-b border-dashed border-black/40 py-1"
          data-testid="receipt-return"
        >
          <p className="font-bold">
            <span className="me-1 font-extrabold">{`[${t.returnTag}]`}</span>
            {line.productName}
          </p>
          <p className="flex justify-between gap-2 text-[0.92em]">
            <span>
              <Quantity line={line} /> × <Plain amount={line.unitPriceMinor} view={view} />
            </span>
            <span className="font-bold">
              <Plain amount={-line.lineTotalMinor} view={view} />
            </span>
          </p>
        </li>
      ))}
    </ul>
  );
}

/** A total keeps its figures and currency on one line; the label wraps instead. */
function TotalRow({
  label,
  amount,
  view,
  strong = false,
}: {
  label: string;
  amount: number;
  view: InvoiceView;
  strong?: boolean;
}) {
  return (
    <div
      className={`flex justify-between gap-2 ${strong ? 'font-extrabold' : ''}`}
      data-testid="receipt-total"
    >
      <dt>{label}</dt>
      <dd className="whitespace-nowrap">
        <MoneyText value={amount} cur={view.currency} />
      </dd>
    </div>
  );
}

export function ReceiptSheet({ view, company, paper, voided }: ReceiptSheetProps) {
  const stacked = stacksHeader(paper, view.currency);
  const note = company.invoiceFooterNote?.trim() ?? '';
  const contact = [company.address, company.phone].map((part) => part.trim()).filter((part) => part !== '');
  return (
    <article
      dir="rtl"
      aria-label={`${t.title} ${view.displayCode}`}
      className={`zv-receipt zv-receipt-${paper} relative mx-auto flex flex-col gap-2 bg-white p-3 text-black`}
    >
      <header className="flex flex-col items-center gap-1 text-center">
        {company.logoUrl ? <img src={company.logoUrl} alt="" className="h-14 w-auto object-contain" /> : null}
        {company.name.trim() === '' ? null : <h2 className="text-[1.3em] font-extrabold">{company.name}</h2>}
        {contact.length === 0 ? null : (
          <p className="text-[0.88em]">
            {company.address.trim() === '' ? null : company.address}
            {contact.length === 2 ? ' - ' : null}
            {company.phone.trim() === '' ? null : <NumericText value={company.phone.trim()} />}
          </p>
        )}
        <p className="rounded-full border-2 border-black px-3 py-0.5 font-extrabold">
          {t.title} <NumericText value={view.displayCode} />
        </p>
        {/* The code stays on the shop's paper when the office numbers the invoice anew. */}
        <p className="text-[0.92em] font-bold" data-testid="receipt-code">
          <NumericText value={view.invoiceCode} />
          {view.numberProvisional ? (
            <span className="ms-2 rounded border border-black px-1.5 text-[0.9em]">
              {t.provisionalNumber}
            </span>
          ) : null}
        </p>
      </header>
      {voided ? (
        <p className="zv-receipt-stamp mx-auto rounded-lg border-[3px] border-black px-4 py-1 text-center text-[1.1em] font-extrabold">
          {receiptText.voidedStamp}
        </p>
      ) : null}
      <dl
        className={`grid gap-x-3 gap-y-0.5 border-y border-dashed border-black py-2 ${stacked ? 'grid-cols-1' : 'grid-cols-2'}`}
      >
        <HeaderField label={t.customerName}>{view.customerName}</HeaderField>
        <HeaderField label={t.date}>
          <DateTimeText iso={view.createdAt} />
        </HeaderField>
        <HeaderField label={t.driverName}>{view.driverName}</HeaderField>
        <HeaderField label={t.currency}>{receiptText.currencyName[view.currency]}</HeaderField>
      </dl>
      {usesItemTable(paper, view.currency) ? <ItemTable view={view} /> : <ItemList view={view} />}
      <dl className="flex flex-col gap-0.5 border-t-2 border-black pt-2">
        <TotalRow label={t.netInvoice} amount={view.netTotalMinor} view={view} strong />
        <TotalRow label={t.previousBalance} amount={view.previousBalanceMinor} view={view} />
        <TotalRow label={t.totalBalance} amount={view.totalBalanceMinor} view={view} strong />
        <TotalRow label={t.payment} amount={view.paidMinor} view={view} strong />
        <div
          className="zv-receipt-due mt-1 flex justify-between gap-2 rounded-lg border-2 border-black px-2 py-1 text-[1.08em] font-extrabold"
          data-testid="receipt-total"
        >
          <dt>{t.balanceDue}</dt>
          <dd className="whitespace-nowrap">
            <MoneyText value={view.newBalanceDueMinor} cur={view.currency} />
          </dd>
        </div>
      </dl>
      {note === '' ? null : <p className="text-center text-[0.88em] whitespace-pre-line">{note}</p>}
      <footer className="flex items-center justify-center gap-1.5 border-t border-dashed border-black pt-2 text-[0.82em] font-extrabold">
        <AppLogo size={16} monochrome />
        {t.footerBrand}
      </footer>
    </article>
  );
}

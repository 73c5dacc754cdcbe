// The one receipt of the client: the stored invoice on 58 mm, 80 mm or A4 paper, printed through
// the system dialog or the wrapper's Bluetooth printer, or sent as a chat message.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { windowStorage } from '../browserStorage';
import { companyById, customerById, invoiceById } from '../../core/store/queries';
import { useQuery } from '../query/useQuery';
import type { Company, Invoice } from '../../core/store/records';
import { Button, Modal, useBusyAction } from '../../ui';
import { uiText } from '../../ui/texts';
import { toInvoiceView } from '../../core/rules/invoice/invoiceView';
import { printOnBluetooth } from './bluetoothPrint';
import { browserChatDevice, openChat } from './chatLink';
import { normalizeChatPhone } from './chatPhone';
import { invoiceShareText } from './invoiceShareText';
import {
  paperOfWidth,
  readCompatMode,
  readThermalWidth,
  widthOfPaper,
  writeThermalWidth,
  type PaperMode,
} from './paperSettings';
import { printerPlugin } from './printerPlugin';
import { printPageRule } from './receiptPrint';
import { ReceiptSheet, type ReceiptCompany } from './ReceiptSheet';
import { receiptText } from './receiptTexts';
import { renderThermalReceipt } from './thermalRaster';
import './receipt.css';

export interface InvoiceReceiptProps {
  /** The stored invoice to show, read live from the device. */
  invoiceId?: string;
  /** An invoice record at hand; wins over `invoiceId`. */
  invoice?: Invoice;
  /** The company header; read from the device when absent. */
  company?: Company;
  /** The number to send the chat to; the customer's own when absent. */
  customerPhone?: string;
  /** The dialog's own title and subtitle; the receipt's title when absent. */
  title?: string;
  subtitle?: string;
  onClose: () => void;
}

interface Status {
  tone: 'info' | 'success' | 'danger';
  message: string;
}

const NO_COMPANY: ReceiptCompany = { name: '', address: '', phone: '' };

function useReceiptData({ invoiceId, invoice, company, customerPhone }: InvoiceReceiptProps) {
  const stored = useQuery(invoiceById, invoice ? '' : (invoiceId ?? ''));
  const record = invoice ?? stored ?? undefined;
  const storedCompany = useQuery(companyById, company ? '' : (record?.companyId ?? ''));
  const storedCustomer = useQuery(
    customerById,
    customerPhone === undefined ? (record?.customerId ?? '') : '',
  );
  return {
    record,
    // Shown once the header and the chat number are read too, so a quick tap never shares a half.
    loading: stored === undefined || storedCompany === undefined || storedCustomer === undefined,
    company: company ?? storedCompany ?? NO_COMPANY,
    phone: customerPhone ?? storedCustomer?.phone ?? '',
  };
}

export function InvoiceReceipt(props: InvoiceReceiptProps) {
  const { onClose } = props;
  const { record, loading, company, phone } = useReceiptData(props);
  const storage = windowStorage('localStorage');
  const [plugin] = useState(() => printerPlugin());
  const [paper, setPaper] = useState<PaperMode>(() => paperOfWidth(readThermalWidth(storage)));
  const [status, setStatus] = useState<Status | null>(null);
  const view = useMemo(() => (record ? toInvoiceView(record) : undefined), [record]);
  const voided = record?.status === 'voided';
  const sheetRef = useRef<HTMLDivElement>(null);
  const pageStyleRef = useRef<HTMLStyleElement>(null);

  // Before any print, also one started from the browser's menu, the page is sized to the receipt.
  const sizePage = useCallback(() => {
    const receipt = sheetRef.current?.querySelector('.zv-receipt');
    if (!pageStyleRef.current || !(receipt instanceof HTMLElement)) return;
    receipt.classList.add('zv-receipt-measuring');
    const height = receipt.getBoundingClientRect().height;
    receipt.classList.remove('zv-receipt-measuring');
    pageStyleRef.current.textContent = printPageRule(paper, height);
  }, [paper]);
  useEffect(() => {
    window.addEventListener('beforeprint', sizePage);
    return () => window.removeEventListener('beforeprint', sizePage);
  }, [sizePage]);

  const systemPrint = useCallback(() => {
    sizePage();
    try {
      window.print();
    } catch {
      // A page without a print facility leaves the receipt on screen.
    }
  }, [sizePage]);

  const choosePaper = (next: PaperMode) => {
    setPaper(next);
    if (next !== 'a4') writeThermalWidth(storage, widthOfPaper(next));
  };

  const bluetooth = useBusyAction(async () => {
    if (!record || !plugin || voided) return;
    setStatus({ tone: 'info', message: receiptText.bluetoothPreparing });
    const outcome = await printOnBluetooth({
      plugin,
      widthPx: widthOfPaper(paper),
      invoiceNumber: record.invoiceNumber,
      compatMode: readCompatMode(storage),
      render: (widthPx) => renderThermalReceipt(record, company, { widthPx, isVoided: voided }),
      systemPrint,
    });
    if (outcome.ok === 'system') setStatus(null);
    else setStatus({ tone: outcome.ok ? 'success' : 'danger', message: outcome.message });
  });

  const share = useBusyAction(async () => {
    if (!view || voided) return;
    const notice = await openChat(
      normalizeChatPhone(phone),
      invoiceShareText(view, company),
      browserChatDevice,
    );
    setStatus(notice ?? null);
  });

  const papers: PaperMode[] = plugin ? ['58mm', '80mm'] : ['58mm', '80mm', 'a4'];
  const title = props.title ?? (view ? `${uiText.invoice.title} ${view.displayCode}` : uiText.invoice.title);

  return (
    <Modal
      title={title}
      {...(props.subtitle === undefined ? {} : { subtitle: props.subtitle })}
      onClose={onClose}
      maxWidthClass={paper === 'a4' ? 'sm:max-w-3xl' : 'sm:max-w-lg'}
    >
      <style ref={pageStyleRef}>{printPageRule(paper)}</style>
      {loading || !view ? (
        <p role="status" className="py-8 text-center text-sm text-ink-muted">
          {loading ? receiptText.loading : receiptText.notFound}
        </p>
      ) : (
        <div className="flex flex-col gap-3">
          <div role="radiogroup" aria-label={receiptText.paperGroup} className="no-print flex gap-2">
            {papers.map((mode) => (
              <button
                key={mode}
                type="button"
                role="radio"
                aria-checked={paper === mode}
                onClick={() => choosePaper(mode)}
                className={`min-h-11 flex-1 rounded-xl border text-sm font-bold ${
                  paper === mode
                    ? 'border-brand-deep bg-brand-soft text-brand-deep'
                    : 'border-border-hairline bg-bg-subtle text-ink-secondary'
                }`}
              >
                {receiptText.paper[mode]}
              </button>
            ))}
          </div>
          {voided ? (
            <p role="alert" className="no-print rounded-xl bg-danger-soft p-3 text-sm font-bold text-danger">
              {receiptText.voidedBanner}
            </p>
          ) : null}
          <div
            ref={sheetRef}
            className="zv-receipt-frame overflow-x-auto rounded-xl border border-border-hairline bg-white"
          >
            <ReceiptSheet view={view} company={company} paper={paper} voided={voided} />
          </div>
          {status ? (
            <p
              role={status.tone === 'danger' ? 'alert' : 'status'}
              className={`no-print rounded-xl p-3 text-sm font-bold ${
                status.tone === 'danger'
                  ? 'bg-danger-soft text-danger'
                  : status.tone === 'success'
                    ? 'bg-brand-soft text-brand-deep'
                    : 'bg-info-soft text-info'
              }`}
            >
              {status.message}
            </p>
          ) : null}
          <div className="no-print flex flex-wrap gap-2">
            {plugin ? (
              <>
                <Button
                  className="flex-1"
                  disabled={voided || bluetooth.busy}
                  onClick={() => void bluetooth.run()}
                >
                  {bluetooth.busy ? receiptText.printing : receiptText.bluetoothPrint}
                </Button>
                <Button
                  className="flex-1"
                  variant="secondary"
                  disabled={voided || share.busy}
                  onClick={() => void share.run()}
                >
                  {receiptText.whatsapp}
                </Button>
                <Button size="sm" variant="ghost" disabled={voided} onClick={systemPrint}>
                  {receiptText.systemPrintSmall}
                </Button>
              </>
            ) : (
              <>
                <Button className="flex-1" disabled={voided} onClick={systemPrint}>
                  {receiptText.systemPrint}
                </Button>
                <Button
                  className="flex-1"
                  variant="secondary"
                  disabled={voided || share.busy}
                  onClick={() => void share.run()}
                >
                  {receiptText.whatsapp}
                </Button>
              </>
            )}
          </div>
        </div>
      )}
    </Modal>
  );
}

// One shop at a glance: balance, phone, the actions on it and its recent movements.
import { FileText, HandCoins, MapPin, MessageCircle, Phone } from 'lucide-react';
import { useMemo } from 'react';
import type { Customer } from '../../../core/store';
import { customerDocuments } from '../../../core/store/queries';
import { useQuery } from '../../../app/query/useQuery';
import { useApp } from '../../../app/session/AppContext';
import { Button, buttonClasses, LtrText, Modal } from '../../../ui';
import { shareCustomerStatement } from '../receipt/customerStatement';
import { BalanceText } from './BalanceText';
import { latestDocuments, mergeMovements } from './customerMovements';
import { customerText as t } from './customerTexts';
import { dialablePhone } from './dialablePhone';
import { MovementList } from './MovementList';

export interface CustomerSheetProps {
  customer: Customer;
  canCollect: boolean;
  canRelocate: boolean;
  onInvoice: () => void;
  onCollect: () => void;
  onRelocate: () => void;
  onOpenInvoice?: (invoiceId: string) => void;
  onClose: () => void;
}

export function CustomerSheet(props: CustomerSheetProps) {
  const { customer, onClose } = props;
  const { activeCompany, notify } = useApp();
  const companyId = activeCompany?.id ?? '';
  const documents = useQuery(customerDocuments, customer.id);
  const movements = useMemo(
    () => (documents ? mergeMovements(documents.invoices, documents.vouchers, companyId) : []),
    [documents, companyId],
  );
  const phoneToDial = dialablePhone(customer.phone);

  const shareStatement = async () => {
    const latest = latestDocuments(
      movements.filter(
        (movement) =>
          (movement.kind === 'invoice' ? movement.invoice.currency : movement.voucher.currency) ===
          customer.currency,
      ),
    );
    const share = await shareCustomerStatement({
      customer,
      companyName: activeCompany?.name ?? '',
      companyPhone: activeCompany?.phone ?? '',
      ...latest,
    });
    if (share.notice) notify(share.notice.message, share.notice.tone);
    else if (share.normalizedPhone === undefined) notify(t.chatWithoutPhone, 'info');
  };

  return (
    <Modal title={customer.name} subtitle={customer.area || t.noArea} onClose={onClose}>
      <div className="flex flex-col gap-4">
        <div className="grid grid-cols-2 gap-3 rounded-2xl bg-bg-subtle p-4 text-sm">
          <div>
            <p className="text-xs text-ink-muted">{t.currentBalance}</p>
            <BalanceText balanceMinor={customer.balanceMinor} currency={customer.currency} />
          </div>
          <div>
            <p className="text-xs text-ink-muted">{t.phone}</p>
            <LtrText value={customer.phone} />
          </div>
        </div>
        <div className="grid grid-cols-2 gap-2">
          <Button onClick={props.onInvoice}>
            <FileText className="h-4 w-4" aria-hidden="true" />
            {t.invoice}
          </Button>
          {props.canCollect ? (
            <Button variant="secondary" onClick={props.onCollect}>
              <HandCoins className="h-4 w-4" aria-hidden="true" />
              {t.collect}
            </Button>
          ) : null}
          <Button variant="secondary" onClick={() => void shareStatement()}>
            <MessageCircle className="h-4 w-4" aria-hidden="true" />
            {t.chat}
          </Button>
          {phoneToDial ? (
            <a href={`tel:${phoneToDial}`} className={buttonClasses('secondary')}>
              <Phone className="h-4 w-4" aria-hidden="true" />
              {t.call}
            </a>
          ) : null}
          {props.canRelocate ? (
            <Button variant="ghost" onClick={props.onRelocate}>
              <MapPin className="h-4 w-4" aria-hidden="true" />
              {t.relocate}
            </Button>
          ) : null}
        </div>
        <MovementList
          movements={movements}
          {...(props.onOpenInvoice ? { onOpenInvoice: props.onOpenInvoice } : {})}
        />
      </div>
    </Modal>
  );
}

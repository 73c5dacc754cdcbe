// The day's customers as a plain list; the route screen with its map and visits takes its place.
import { Store } from 'lucide-react';
import { useMemo } from 'react';
import { weekdayIndex } from '../../../core/store';
import { companyCustomers, companyRoutePlanStops } from '../../../core/store/queries';
import { useQuery } from '../../../app/query/useQuery';
import { useApp } from '../../../app/session/AppContext';
import { EmptyState } from '../../../ui/EmptyState';
import { MoneyText } from '../../../ui/NumberTexts';
import { dayCustomers } from './dayCustomers';

export function DayCustomersList({ onStartInvoice }: { onStartInvoice: (customerId: string) => void }) {
  const { effectiveUser, activeCompany } = useApp();
  const driverId = effectiveUser?.id ?? '';
  const companyId = activeCompany?.id ?? '';
  const all = useQuery(companyCustomers, companyId);
  const stops = useQuery(companyRoutePlanStops, companyId);
  const weekday = weekdayIndex(new Date());
  const customers = useMemo(
    () => (all && stops ? dayCustomers(all, stops, driverId, weekday) : []),
    [all, stops, driverId, weekday],
  );

  if (customers.length === 0) {
    return <EmptyState icon={<Store className="h-8 w-8" />} title="لا توجد محطات مجدولة في جولة اليوم" />;
  }
  return (
    <ul className="flex flex-col gap-2" aria-label="زبائن اليوم">
      {customers.map((customer, index) => (
        <li key={customer.id}>
          <button
            type="button"
            onClick={() => onStartInvoice(customer.id)}
            className="flex min-h-14 w-full items-center gap-3 rounded-2xl border border-border-hairline bg-bg-surface px-4 py-3 text-start"
          >
            <span className="zv-num flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-brand-soft text-xs font-bold text-brand-deep">
              {index + 1}
            </span>
            <span className="min-w-0 flex-1">
              <span className="block truncate text-sm font-extrabold">{customer.name}</span>
              <span className="block truncate text-xs text-ink-muted">{customer.area || 'السويداء'}</span>
            </span>
            <span className="text-xs font-bold">
              <MoneyText value={customer.balanceMinor} cur={customer.currency} />
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}

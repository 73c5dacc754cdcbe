// Small builders of the day's documents for the cash box tests.
import {
  expenseFromRow,
  invoiceFromRow,
  settlementFromRow,
  voucherFromRow,
  type Currency,
  type SettlementStatus,
} from '../store';

export const COMPANY = 'co';
export const DRIVER = 'drv';
export const DAY = '2025-03-02';
/** 10:00 in the business zone on DAY. */
export const DAY_MORNING = '2025-03-02T07:00:00.000Z';

interface Common {
  id: string;
  currency?: Currency;
  date?: string | null;
  createdAt?: string;
  voided?: boolean;
  companyId?: string;
  by?: string;
  customerId?: string;
}

function common({ id, currency = 'SYP', date = DAY, createdAt = DAY_MORNING, voided, companyId }: Common) {
  return {
    id,
    company_id: companyId ?? COMPANY,
    currency,
    ...(date === null ? {} : { business_date: date }),
    created_at: createdAt,
    status: voided ? 'voided' : 'posted',
  };
}

export function sale(paid: number, options: Common) {
  return invoiceFromRow({
    ...common(options),
    driver_id: options.by ?? DRIVER,
    customer_id: options.customerId ?? 'cu',
    customer_name_snapshot: 'بقالية الأمل',
    invoice_number: 1001,
    net_total_minor: paid,
    paid_minor: paid,
  });
}

export function collection(amount: number, options: Common & { source?: 'driver' | 'manager_hq' }) {
  return voucherFromRow({
    ...common(options),
    collected_by_user_id: options.by ?? DRIVER,
    customer_id: options.customerId ?? 'cu',
    customer_name_snapshot: 'بقالية الأمل',
    source: options.source ?? 'driver',
    amount_minor: amount,
  });
}

export function spending(amount: number, options: Common) {
  return expenseFromRow({
    ...common(options),
    driver_id: options.by ?? DRIVER,
    category: 'fuel',
    description: 'وقود السيارة',
    amount_minor: amount,
  });
}

export function settled(id: string, status: SettlementStatus, createdAt: string, notes?: string) {
  return settlementFromRow({
    id,
    company_id: COMPANY,
    driver_id: DRIVER,
    date_str: DAY,
    status,
    created_at: createdAt,
    expected_syp: 1000,
    handed_syp: 1000,
    ...(notes === undefined ? {} : { notes }),
  });
}

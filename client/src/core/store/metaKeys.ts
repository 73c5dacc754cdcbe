// Keys of the `meta` table. Company-scoped keys are wiped with the company's data; any other
// key (device settings written by other parts) survives an account change.

export const metaKeys = {
  nextInvoiceNumber: (companyId: string) => `next_invoice_number:${companyId}`,
  /** Without a table: the common cursor, read only as a fallback. */
  lastPulledAt: (companyId: string, table?: string) =>
    table === undefined ? `last_pulled_at_${companyId}` : `last_pulled_at_${companyId}:${table}`,
  lastPrunedAt: (companyId: string) => `last_pruned_at_${companyId}`,
  productCost: (productId: string) => `prod_cost:${productId}`,
};

const COMPANY_SCOPED_PREFIXES = ['next_invoice_number:', 'last_pulled_at_', 'last_pruned_at_', 'prod_cost:'];

export function isCompanyScopedMetaKey(key: string): boolean {
  return key === 'next_invoice_number' || COMPANY_SCOPED_PREFIXES.some((prefix) => key.startsWith(prefix));
}

// Builders of invoice lines for the tests: only what a case changes is written out.
import type { InvoiceLine, InvoiceReturn } from '../../store/records';

export function saleLine(overrides: Partial<InvoiceLine> = {}): InvoiceLine {
  return {
    id: 'line-1',
    productId: 'p-tea',
    productName: 'شاي',
    unit: 'piece',
    piecesPerCarton: 24,
    quantity: 1,
    basePieces: 1,
    officialUnitPriceMinor: 1000,
    soldUnitPriceMinor: 1000,
    lineTotalMinor: 1000,
    isPriceOverridden: false,
    isBonusFree: false,
    ...overrides,
  };
}

export function returnLine(overrides: Partial<InvoiceReturn> = {}): InvoiceReturn {
  return {
    id: 'ret-1',
    productId: 'p-tea',
    productName: 'شاي',
    unit: 'piece',
    piecesPerCarton: 24,
    quantity: 1,
    basePieces: 1,
    unitPriceMinor: 1000,
    lineTotalMinor: 1000,
    condition: 'sellable',
    ...overrides,
  };
}

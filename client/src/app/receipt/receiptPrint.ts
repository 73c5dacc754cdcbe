// The printed page for each paper: thermal rolls get a page exactly as long as the receipt, so
// the printer does not feed blank paper after it.
import type { PaperMode } from './paperSettings';

const PAPER_WIDTH_MM: Record<Exclude<PaperMode, 'a4'>, number> = { '58mm': 58, '80mm': 80 };
const MIN_ROLL_MM = 60;

/** The page rule for the paper; `receiptHeightPx` is the receipt's height as laid out for print. */
export function printPageRule(paper: PaperMode, receiptHeightPx?: number): string {
  if (paper === 'a4') return '@media print { @page { size: A4 portrait; margin: 12mm; } }';
  const measured = receiptHeightPx && receiptHeightPx > 0 ? Math.ceil((receiptHeightPx * 25.4) / 96) + 8 : 0;
  const length = Math.max(MIN_ROLL_MM, measured || 297);
  return `@media print { @page { size: ${PAPER_WIDTH_MM[paper]}mm ${length}mm; margin: 4mm 0; } }`;
}

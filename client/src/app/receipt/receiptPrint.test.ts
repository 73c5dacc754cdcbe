import { describe, expect, it } from 'vitest';
import { printPageRule } from './receiptPrint';

describe('printPageRule', () => {
  it.each([
    ['a4', undefined, 'size: A4 portrait; margin: 12mm;'],
    ['58mm', undefined, 'size: 58mm 297mm;'],
    ['80mm', 0, 'size: 80mm 297mm;'],
    // 960 CSS pixels are 254 mm, plus the 8 mm of the page margins.
    ['80mm', 960, 'size: 80mm 262mm;'],
    ['58mm', 961, 'size: 58mm 263mm;'],
    ['58mm', 40, 'size: 58mm 60mm;'],
  ] as const)('%s paper, receipt %s px high → %s', (paper, height, size) => {
    const rule = printPageRule(paper, height);
    expect(rule.startsWith('@media print { @page {')).toBe(true);
    expect(rule).toContain(size);
  });
});

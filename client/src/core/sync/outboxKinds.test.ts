import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { OutboxRequest } from './enqueueOutbox';
import {
  COALESCING_KINDS,
  isOutboxKind,
  MERGING_KINDS,
  OUTBOX_KINDS,
  RATE_SENSITIVE_KINDS,
  RECORD_CREATING_KINDS,
  recordTableOf,
} from './outboxKinds';

// The server's table of handlers is checked against the same file (shared_money_cases_test.cpp).
const shared = JSON.parse(
  readFileSync(new URL('../../../../tests/cases/outbox_kinds.json', import.meta.url), 'utf8'),
) as { kinds: string[] };

describe('outbox kinds', () => {
  it('are exactly the kinds the server applies, each once', () => {
    expect(new Set(OUTBOX_KINDS).size).toBe(OUTBOX_KINDS.length);
    expect([...OUTBOX_KINDS].sort()).toEqual([...shared.kinds].sort());
  });

  it('group only known kinds', () => {
    const grouped = [COALESCING_KINDS, MERGING_KINDS, RECORD_CREATING_KINDS, RATE_SENSITIVE_KINDS].flatMap(
      (kinds) => [...kinds],
    );
    expect(grouped.filter((kind) => !isOutboxKind(kind))).toEqual([]);
  });

  it.each([
    ['invoice', 'invoices'],
    ['approve_settlement', 'settlements'],
    ['visit', undefined],
    ['a kind of an older version', undefined],
    ['toString', undefined],
  ])('reads the record table of %s as %s', (kind, table) => {
    expect(recordTableOf(kind)).toBe(table);
  });

  it('refuses a misspelt kind when it is written', () => {
    const misspelt: OutboxRequest = {
      companyId: 'company-1',
      // @ts-expect-error: "invoce" is no kind the server applies.
      entityType: 'invoce',
      entityId: 'x',
      payload: null,
    };
    expect(isOutboxKind(misspelt.entityType)).toBe(false);
  });
});

// A write context on a throw-away database for the action tests.
import { companyFromRow, userFromRow, ZelvoraDatabase, type OutboxEntry, type User } from '../store';
import type { WriteContext } from './writeContext';

/** 01:30 on 2 March in the business zone. */
export const TEST_NOW = Date.parse('2025-03-01T22:30:00.000Z');

export function testDriver(overrides: Record<string, unknown> = {}): User {
  return userFromRow({
    id: 'drv',
    company_id: 'co',
    role: 'driver',
    full_name: 'سامر',
    can_collect_debt_only: true,
    ...overrides,
  });
}

export function testContext(name: string, user: User | null = testDriver()): WriteContext {
  return {
    db: new ZelvoraDatabase(name),
    now: () => TEST_NOW,
    user,
    company: companyFromRow({ id: 'co', name: 'شركة النور', active_exchange_rate: 12_000 }),
    isOnline: false,
  };
}

export function payloadOf(entry: OutboxEntry | undefined): unknown {
  return entry ? JSON.parse(entry.payloadJson) : undefined;
}

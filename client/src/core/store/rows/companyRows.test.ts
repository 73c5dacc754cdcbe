import { describe, expect, it } from 'vitest';
import { ROW_TEST_NOW, freezeClockForEachTest } from '../../../test/fixedClock';
import { companyFromRow } from './companyRows';

const NOW = ROW_TEST_NOW;

freezeClockForEachTest();

describe('companyFromRow', () => {
  it('reads a complete row', () => {
    expect(
      companyFromRow({
        id: 'c1',
        name: 'شركة',
        code: 'ZV',
        manager_name: 'سامر',
        phone: '0999',
        address: 'السويداء',
        logo_url: 'https://x/logo.png',
        invoice_footer_note: 'شكراً',
        default_currency: 'USD',
        active_exchange_rate: '12000',
        created_at: '2024-01-01T00:00:00Z',
        updated_at: '2024-02-01T00:00:00Z',
        allow_manager_create_drivers: false,
        syp_treasury: '1500000',
        usd_treasury_cents: -250.5,
        health_score: 87.6,
        last_activity_at: '2024-03-01T00:00:00Z',
        stats: {
          drivers: 4,
          active_drivers: 3,
          managers: 1,
          online_drivers: 2,
          invoicesCount: '10',
          products_count: -3,
        },
      }),
    ).toEqual({
      id: 'c1',
      name: 'شركة',
      code: 'ZV',
      managerName: 'سامر',
      phone: '0999',
      address: 'السويداء',
      logoUrl: 'https://x/logo.png',
      invoiceFooterNote: 'شكراً',
      defaultCurrency: 'USD',
      activeExchangeRate: 12000,
      createdAt: '2024-01-01T00:00:00Z',
      updatedAt: '2024-02-01T00:00:00Z',
      allowManagerCreateDrivers: false,
      sypTreasury: 1500000,
      usdTreasuryCents: -250,
      healthScore: 88,
      lastActivityAt: '2024-03-01T00:00:00Z',
      stats: {
        drivers: 4,
        activeDrivers: 3,
        managers: 1,
        onlineDrivers: 2,
        invoicesCount: 10,
        productsCount: 0,
      },
    });
  });

  it('gives defaults for an empty row, with optional fields absent', () => {
    expect(companyFromRow(null)).toStrictEqual({
      id: '',
      name: '',
      code: '',
      managerName: '',
      phone: '',
      address: '',
      defaultCurrency: 'SYP',
      activeExchangeRate: 11500,
      createdAt: NOW,
      allowManagerCreateDrivers: true,
      sypTreasury: 0,
      usdTreasuryCents: 0,
    });
  });

  it.each([
    [0, 11500],
    ['0', 11500],
    [-5, 11500],
    [undefined, 11500],
    [0.4, 1],
    ['11500.6', 11501],
  ])('reads the exchange rate %j as %s', (value, expected) => {
    expect(companyFromRow({ active_exchange_rate: value }).activeExchangeRate).toBe(expected);
  });

  it.each([
    [null, undefined],
    ['', undefined],
    ['abc', undefined],
    [150, 100],
    [-4, 0],
    ['42.4', 42],
  ])('reads health_score %j as %s', (value, expected) => {
    expect(companyFromRow({ health_score: value }).healthScore).toBe(expected);
  });

  it('keeps stats only when the column is an object, and camelCase columns as a fallback', () => {
    expect(companyFromRow({ stats: [1, 2] })).not.toHaveProperty('stats');
    expect(companyFromRow({ stats: 'x' })).not.toHaveProperty('stats');
    expect(companyFromRow({ stats: {} }).stats).toStrictEqual({ drivers: 0, activeDrivers: 0, managers: 0 });
    expect(companyFromRow({ stats: { activeDrivers: 2, onlineDrivers: 1 } }).stats).toStrictEqual({
      drivers: 0,
      activeDrivers: 2,
      managers: 0,
      onlineDrivers: 1,
    });
  });
});

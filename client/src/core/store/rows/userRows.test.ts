import { describe, expect, it } from 'vitest';
import { userFromRow } from './userRows';

describe('userFromRow', () => {
  it('reads a driver row', () => {
    expect(
      userFromRow({
        id: 'u1',
        company_id: 'c1',
        role: 'manager',
        full_name: 'أحمد',
        username: 'ahmad',
        phone: '0933',
        vehicle_label: 'سوزوكي',
        is_active: false,
        can_override_price: true,
        max_override_percent: '15',
        can_add_customers: false,
        can_update_shop_gps: false,
        can_collect_debt_only: true,
        last_seen_at: '2025-01-01T00:00:00Z',
        last_gps_at: '2025-01-01T00:01:00Z',
        last_lat: '32.7',
        last_lng: 36.57,
        is_online: true,
        offline_since: '',
        updated_at: '2025-01-02T00:00:00Z',
      }),
    ).toStrictEqual({
      id: 'u1',
      companyId: 'c1',
      role: 'manager',
      fullName: 'أحمد',
      username: 'ahmad',
      phone: '0933',
      vehicleName: 'سوزوكي',
      isActive: false,
      canOverridePrice: true,
      maxOverridePercent: 15,
      canAddCustomers: false,
      canUpdateShopGps: false,
      canCollectDebtOnly: true,
      lastSeenAt: '2025-01-01T00:00:00Z',
      lastGpsAt: '2025-01-01T00:01:00Z',
      lastLat: 32.7,
      lastLng: 36.57,
      isOnline: true,
      offlineSince: null,
      updatedAt: '2025-01-02T00:00:00Z',
    });
  });

  it('gives defaults for an empty row', () => {
    expect(userFromRow(undefined)).toStrictEqual({
      id: '',
      companyId: null,
      role: 'driver',
      fullName: '',
      username: '',
      isActive: true,
      canOverridePrice: false,
      maxOverridePercent: null,
      canAddCustomers: true,
      canUpdateShopGps: true,
      canCollectDebtOnly: false,
      isOnline: false,
      offlineSince: null,
    });
  });

  it.each([
    ['15', 15],
    [-1, null],
    [null, null],
    [undefined, null],
    [12.5, 12.5],
    [0, 0],
    ['abc', null],
    [Number.POSITIVE_INFINITY, null],
  ])('reads max_override_percent %j as %s', (value, expected) => {
    expect(userFromRow({ max_override_percent: value }).maxOverridePercent).toBe(expected);
  });

  it.each([
    ['driver', 'driver'],
    ['manager', 'manager'],
    ['sub_admin', 'sub_admin'],
    ['super_admin', 'super_admin'],
    ['Manager', 'driver'],
    ['owner', 'driver'],
    [undefined, 'driver'],
  ])('reads the role %j as %s', (value, expected) => {
    expect(userFromRow({ role: value }).role).toBe(expected);
  });

  it('prefers vehicle_name over vehicle_label', () => {
    expect(userFromRow({ vehicle_name: 'A', vehicle_label: 'B' }).vehicleName).toBe('A');
  });

  it('drops positions out of range and keeps administrator permissions when given', () => {
    const user = userFromRow({ last_lat: 120, last_lng: '' }, { companies: true });
    expect(user).not.toHaveProperty('lastLat');
    expect(user).not.toHaveProperty('lastLng');
    expect(user.subAdminPermissions).toEqual({ companies: true });
  });
});

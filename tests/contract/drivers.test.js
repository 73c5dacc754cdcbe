// "manager-drivers": managers create and change the driver accounts of their own company.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PASSWORD, PUBLISHABLE_KEY, startBackend } from './support/backend.js';
import { signIn } from './support/clients.js';

let backend;
let manager;
let driver;
let managerB;

beforeAll(async () => {
  backend = await startBackend({ companies: 2 });
  manager = await signIn(backend.url, backend.companies[0][0].username, PASSWORD);
  driver = await signIn(backend.url, backend.companies[0][1].username, PASSWORD);
  managerB = await signIn(backend.url, backend.companies[1][0].username, PASSWORD);
});
afterAll(() => backend?.stop());

async function call(session, body) {
  const {
    data: { session: current },
  } = await session.client.auth.getSession();
  const response = await fetch(`${backend.url}/functions/v1/manager-drivers`, {
    method: 'POST',
    headers: {
      apikey: PUBLISHABLE_KEY,
      authorization: `Bearer ${current.access_token}`,
      'content-type': 'application/json',
    },
    body: JSON.stringify(body),
  });
  return { status: response.status, data: await response.json() };
}

describe('creating a driver', () => {
  it('answers the new driver, who can sign in at once', async () => {
    const { status, data } = await call(manager, {
      action: 'create',
      company_id: manager.login.company.id,
      full_name: ' سامر الحلبي ',
      username: 'samer.new',
      password: 'van-pass-77',
      vehicle_name: 'Kia 2',
      can_override_price: true,
      max_override_percent: 5,
      can_add_customers: true,
    });
    expect(status).toBe(200);
    expect(data.ok).toBe(true);
    expect(data.driver).toMatchObject({
      role: 'driver',
      username: 'samer.new',
      full_name: 'سامر الحلبي',
      company_id: manager.login.company.id,
      can_override_price: true,
      max_override_percent: 5,
    });
    expect(data.driver.password_hash).toBeUndefined();
    const signedIn = await signIn(backend.url, 'samer.new', 'van-pass-77');
    expect(signedIn.login.user.id).toBe(data.driver.id);
  });

  it('refuses a user name that is taken, in any company', async () => {
    const { status, data } = await call(manager, {
      action: 'create',
      company_id: manager.login.company.id,
      full_name: 'Twin',
      username: backend.companies[1][1].username.toUpperCase(),
      password: 'van-pass-77',
    });
    expect(status).toBe(409);
    expect(data.error.code).toBe('USERNAME_TAKEN');
  });

  it.each([
    ['a driver', () => driver, () => driver.login.company.id],
    ['a manager of another company', () => managerB, () => manager.login.company.id],
  ])('refuses %s', async (_, who, companyId) => {
    const { status, data } = await call(who(), {
      action: 'create',
      company_id: companyId(),
      full_name: 'Intruder',
      username: 'intruder',
      password: 'van-pass-77',
    });
    expect(status).toBe(403);
    expect(data.error.code).toBe('FORBIDDEN');
  });
});

describe('updating a driver', () => {
  it('changes the permission fields and the active state', async () => {
    const { status, data } = await call(manager, {
      action: 'update',
      company_id: manager.login.company.id,
      driver_id: driver.login.user.id,
      can_update_shop_gps: false,
      is_active: false,
    });
    expect(status).toBe(200);
    expect(data.driver).toMatchObject({
      id: driver.login.user.id,
      can_update_shop_gps: false,
      is_active: false,
    });
  });

  it('does not reach a driver of another company', async () => {
    const { status, data } = await call(managerB, {
      action: 'update',
      company_id: managerB.login.company.id,
      driver_id: driver.login.user.id,
      is_active: true,
    });
    expect(status).toBe(404);
    expect(data.error.code).toBe('DRIVER_NOT_FOUND');
  });
});

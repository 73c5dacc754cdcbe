// Build-time settings of the backend access, fixed for the life of the page.
import { DEFAULT_API_PROXY_URL, DEFAULT_BACKEND_URL, DEFAULT_PUBLISHABLE_KEY } from './defaultSettings';

export const APP_TARGET = 'customer';
export const APP_VERSION = '1.0.0';

export function withoutTrailingSlashes(address: string): string {
  return address.trim().replace(/\/+$/, '');
}

/** The proxy first, then the backend itself; empty entries and repeats removed, order kept. */
export function buildEndpointList(...addresses: string[]): string[] {
  const list: string[] = [];
  for (const address of addresses.map(withoutTrailingSlashes)) {
    if (address !== '' && !list.includes(address)) list.push(address);
  }
  return list;
}

function setting(value: string | undefined, fallback: string): string {
  return value === undefined ? fallback : value;
}

export const API_PROXY_URL = withoutTrailingSlashes(
  setting(import.meta.env.VITE_ZV_API_PROXY_URL, DEFAULT_API_PROXY_URL),
);
export const BACKEND_URL = withoutTrailingSlashes(
  setting(import.meta.env.VITE_ZV_BACKEND_URL, DEFAULT_BACKEND_URL),
);
export const PUBLISHABLE_KEY = setting(
  import.meta.env.VITE_ZV_PUBLISHABLE_KEY,
  DEFAULT_PUBLISHABLE_KEY,
).trim();
export const ENDPOINTS: readonly string[] = buildEndpointList(API_PROXY_URL, BACKEND_URL);

// The device identifier sent with sign-ins and edge-function calls, and the platform kind.
import { readKey, writeKey, type KeyValueStore } from '../browserStorage';
import { APP_TARGET } from './settings';

export const DEVICE_ID_KEY = 'zv_v1_device_fp';

export type PlatformKind =
  'android_capacitor' | 'windows_desktop' | 'android_pwa' | 'windows_pwa' | 'windows_web';

export interface DeviceIdEnv {
  local: KeyValueStore | undefined;
  randomUUID: (() => string) | undefined;
  now: () => number;
  random: () => number;
}

/** Created once per browser profile; a profile without storage gets one fixed value. */
export function getDeviceIdFrom({ local, randomUUID, now, random }: DeviceIdEnv): string {
  const stored = readKey(local, DEVICE_ID_KEY);
  if (stored) return stored;
  const unique = randomUUID ? randomUUID() : `${now()}-${random().toString(36).slice(2)}`;
  const id = `zv-${APP_TARGET}-${unique}`;
  return writeKey(local, DEVICE_ID_KEY, id) ? id : `zv-${APP_TARGET}-ephemeral`;
}

export interface PlatformEnv {
  hasWindow: boolean;
  isNativeWrapper: boolean;
  isDesktopBuild: () => boolean;
  userAgent: string;
  isStandalone: boolean;
}

export function platformKindOf(env: PlatformEnv): PlatformKind {
  if (!env.hasWindow) return 'windows_web';
  if (env.isNativeWrapper) return 'android_capacitor';
  if (env.isDesktopBuild()) return 'windows_desktop';
  if (/android/i.test(env.userAgent)) return 'android_pwa';
  if (env.isStandalone) return 'windows_pwa';
  return 'windows_web';
}

// Whether the page runs inside the desktop host. The host's loopback server marks the page with
// a meta element and always listens on one fixed port, so either fact settles the question.
import { readKey, type KeyValueStore } from '../browserStorage';

export const DESKTOP_PROBE_KEY = 'zv_v1_desktop_probe';
export const DESKTOP_PORT = '47821';

export interface DesktopEnv {
  location: { hostname: string; port: string } | undefined;
  document: Pick<Document, 'querySelector'> | undefined;
  session: KeyValueStore | undefined;
}

export interface DesktopDetector {
  isDesktopBuild: () => boolean;
  probeDesktopHost: () => Promise<boolean>;
}

function onDesktopAddress(location: DesktopEnv['location']): boolean {
  if (!location) return false;
  const loopback = location.hostname === '127.0.0.1' || location.hostname === 'localhost';
  return loopback && location.port === DESKTOP_PORT;
}

export function createDesktopDetector(env: DesktopEnv): DesktopDetector {
  let known = false;

  function isDesktopBuild(): boolean {
    known ||=
      Boolean(env.document?.querySelector('meta[name="zv-desktop"]')) ||
      onDesktopAddress(env.location) ||
      readKey(env.session, DESKTOP_PROBE_KEY) === '1';
    return known;
  }

  // Every page the host's address can serve is already known as desktop by the rules above,
  // so no page ever needs to ask the host's information record.
  const probe = Promise.resolve().then(isDesktopBuild);
  return { isDesktopBuild, probeDesktopHost: () => probe };
}

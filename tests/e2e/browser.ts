import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser } from 'playwright-core';
import { chromiumArgs, findChromium } from '../../client/scripts/chromium.mjs';
import { DEFAULT_API_PROXY_URL, DEFAULT_BACKEND_URL } from '../../client/src/app/backend/defaultSettings';

/**
 * The built client talks to its default backend addresses. Given the origin of a backend
 * started for a test, the browser's resolver sends both there, so the page runs exactly as
 * built, with real cross-origin requests and preflights.
 */
export function backendMapping(backendOrigin: string): string {
  const target = new URL(backendOrigin).host;
  const rules = [DEFAULT_API_PROXY_URL, DEFAULT_BACKEND_URL].map(
    (address) => `MAP ${new URL(address).host} ${target}`,
  );
  return `--host-resolver-rules=${rules.join(',')}`;
}

/** WebGL through the software rasterizer, as the map needs on a machine without a GPU. */
export const SOFTWARE_WEBGL = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

export function launchChromium(options: { backendOrigin?: string; webgl?: boolean } = {}): Promise<Browser> {
  const args = chromiumArgs();
  if (options.backendOrigin) args.push(backendMapping(options.backendOrigin));
  if (options.webgl) args.push(...SOFTWARE_WEBGL);
  return chromium.launch({ executablePath: findChromium(), args, headless: true });
}

/** Where screenshots go; kept out of version control. */
export function artifactPath(name: string): string {
  const folder = fileURLToPath(new URL('./artifacts/', import.meta.url));
  mkdirSync(folder, { recursive: true });
  return `${folder}${name}`;
}

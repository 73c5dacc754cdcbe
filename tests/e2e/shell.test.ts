// The page shell as the host serves it, in Debian's chromium.
import type { Browser, BrowserContext, Page, Route } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { artifactPath, launchChromium } from './browser';
import { startHost, type RunningHost } from './host';
import { DEFAULT_API_PROXY_URL, DEFAULT_BACKEND_URL } from '../../client/src/app/backend/defaultSettings';

const backendOrigins = [DEFAULT_API_PROXY_URL, DEFAULT_BACKEND_URL].map((address) => new URL(address).origin);

let host: RunningHost;
let browser: Browser;
const contexts: BrowserContext[] = [];

beforeAll(async () => {
  host = await startHost();
  browser = await launchChromium();
});

afterAll(async () => {
  await Promise.all(contexts.map((context) => context.close()));
  await browser?.close();
  await host?.stop();
});

async function newPage(options: Parameters<Browser['newContext']>[0] = {}): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 420, height: 760 }, ...options });
  contexts.push(context);
  return context.newPage();
}

const themeToggle = (page: Page) => page.getByRole('button', { name: /التبديل للوضع/ });

/** Holds the page's modules so the boot splash stays up; returns the release. */
async function holdModules(page: Page): Promise<() => Promise<void>> {
  const held: Route[] = [];
  let released = false;
  await page.route(/\/assets\/.*\.js$/, async (route) => {
    if (released) await route.continue();
    else held.push(route);
  });
  return async () => {
    released = true;
    await Promise.all(held.map((route) => route.continue()));
  };
}

describe('index.html', () => {
  it('keeps the head and body in their fixed order', async () => {
    const page = await newPage();
    await page.goto(host.origin);
    const layout = await page.evaluate(async () => {
      const html = await (await fetch('/')).text();
      const doc = new DOMParser().parseFromString(html, 'text/html');
      const describe = (element: Element) => {
        const attrs = ['name', 'content', 'charset', 'rel', 'href', 'type', 'src', 'crossorigin']
          .filter((name) => element.hasAttribute(name))
          .map((name) => `${name}=${element.getAttribute(name)}`);
        return [element.tagName.toLowerCase(), ...attrs].join(' ');
      };
      return {
        lang: doc.documentElement.lang,
        dir: doc.documentElement.dir,
        head: Array.from(doc.head.children, describe),
        inlineScript: doc.head.querySelector('script:not([src])')?.textContent ?? '',
        bodyClass: doc.body.className,
        body: Array.from(
          doc.body.children,
          (element) => `${element.id}|${element.getAttribute('aria-hidden')}`,
        ),
        title: doc.title,
      };
    });
    expect(layout).toMatchObject({ lang: 'ar', dir: 'rtl', title: 'Zelvora — نظام التوزيع والمحاسبة' });
    expect(layout.bodyClass).toBe(
      'bg-bg-canvas text-ink-primary antialiased selection:bg-brand-soft selection:text-brand-deep',
    );
    expect(layout.body).toEqual(['zv-boot-splash|true', 'root|null']);
    expect(layout.inlineScript).toContain('beforeinstallprompt');

    // Hashed names vary from build to build; consecutive preloads count as one step.
    const steps = layout.head
      .map((line) => line.replace(/-[\w-]{8}\.(js|css)\b/, '-#.$1'))
      .map((line) => (line.startsWith('link rel=modulepreload') ? 'link rel=modulepreload' : line))
      .filter((line, index, all) => line !== 'link rel=modulepreload' || all[index - 1] !== line);
    expect(steps).toEqual([
      'meta name=zv-desktop content=1',
      'meta charset=UTF-8',
      'meta name=viewport content=width=device-width, initial-scale=1.0, viewport-fit=cover',
      'meta name=theme-color content=#0D7C66',
      'meta name=description content=Zelvora — نظام التوزيع الميداني وإدارة الفواتير والمحاسبة المتكامل',
      'link rel=icon href=/favicon.svg type=image/svg+xml',
      'link rel=manifest href=/manifest.webmanifest',
      'title',
      'style',
      'script',
      'script type=module src=/assets/index-#.js crossorigin=',
      'link rel=modulepreload',
      'link rel=stylesheet href=/assets/index-#.css crossorigin=',
      'script src=/registerSW.js',
    ]);
    const preloads = layout.head.filter((line) => line.startsWith('link rel=modulepreload')).join(' ');
    expect(preloads).toMatch(/href=\/assets\/react-/);
    expect(preloads).toMatch(/href=\/assets\/dexie-/);
  });
});

describe('install prompt capture', () => {
  it('keeps the browser prompt for later and announces it', async () => {
    const page = await newPage();
    await page.goto(host.origin);
    const outcome = await page.evaluate(() => {
      const win = window as unknown as { __zvDeferredPrompt: Event | null };
      const before = win.__zvDeferredPrompt;
      let announced = 0;
      window.addEventListener('zv-install-available', () => (announced += 1));
      const prompt = new Event('beforeinstallprompt', { cancelable: true });
      window.dispatchEvent(prompt);
      return {
        before,
        kept: win.__zvDeferredPrompt === prompt,
        cancelled: prompt.defaultPrevented,
        announced,
      };
    });
    expect(outcome).toEqual({ before: null, kept: true, cancelled: true, announced: 1 });
  });
});

describe('boot splash', () => {
  it('shows the drawn mark, then fades out and is removed once the application is ready', async () => {
    const page = await newPage();
    await page.addInitScript(() => {
      const log: string[] = [];
      (window as unknown as { splashLog: string[] }).splashLog = log;
      new MutationObserver((records) => {
        for (const record of records) {
          const target = record.target as Element;
          if (
            record.type === 'attributes' &&
            target.id === 'zv-boot-splash' &&
            target.classList.contains('zv-splash-hide')
          ) {
            log.push(`hide:${target.getAttribute('data-hidden')}`);
          }
          record.removedNodes.forEach((node) => {
            if ((node as Element).id === 'zv-boot-splash') log.push('removed');
          });
        }
      }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
    });
    const release = await holdModules(page);
    await page.goto(host.origin, { waitUntil: 'commit' });
    await page.waitForFunction(() => {
      const subtitle = document.querySelector('.zv-boot-subtitle');
      const pin = document.querySelector('.zv-boot-pin');
      return (
        subtitle && pin && getComputedStyle(subtitle).opacity === '1' && getComputedStyle(pin).opacity === '1'
      );
    });
    await page.screenshot({ path: artifactPath('splash.png') });
    expect(await page.evaluate(() => (window as unknown as { splashLog: string[] }).splashLog)).toEqual([]);

    await release();
    await page.waitForFunction(() => !document.getElementById('zv-boot-splash'));
    await themeToggle(page).waitFor();
    expect(await page.evaluate(() => (window as unknown as { splashLog: string[] }).splashLog)).toEqual([
      'hide:1',
      'removed',
    ]);
    await page.screenshot({ path: artifactPath('ready.png') });
  });

  it('is fully drawn at once and without the pulsing ring under reduced motion', async () => {
    const page = await newPage({ reducedMotion: 'reduce' });
    const release = await holdModules(page);
    // Module scripts are held, so the document never finishes loading; the splash is parsed by then.
    await page.goto(host.origin, { waitUntil: 'commit' });
    await page.waitForFunction(() => document.getElementById('root'));
    const styles = await page.evaluate(() => {
      const style = (selector: string) => getComputedStyle(document.querySelector(selector) as Element);
      return {
        title: style('.zv-boot-title').opacity,
        subtitle: style('.zv-boot-subtitle').opacity,
        pin: style('.zv-boot-pin').opacity,
        bar: style('.zv-boot-bar').strokeDashoffset,
        stem: style('.zv-boot-stem').strokeDashoffset,
        ring: style('.zv-boot-ring').display,
        animations: document.getAnimations().length,
      };
    });
    expect(styles).toEqual({
      title: '1',
      subtitle: '1',
      pin: '1',
      bar: '0px',
      stem: '0px',
      ring: 'none',
      animations: 0,
    });
    await release();
  });
});

describe('theme before first paint', () => {
  it.each([
    { stored: 'dark', dark: true, themeColor: '#090D16', splashText: 'rgb(248, 250, 252)', kept: 'dark' },
    { stored: 'DARK', dark: false, themeColor: '#0D7C66', splashText: 'rgb(15, 23, 42)', kept: 'light' },
    { stored: null, dark: false, themeColor: '#0D7C66', splashText: 'rgb(15, 23, 42)', kept: 'light' },
  ])('zv_theme $stored gives dark=$dark', async ({ stored, dark, themeColor, splashText, kept }) => {
    const page = await newPage();
    await page.addInitScript((value) => {
      if (value !== null) localStorage.setItem('zv_theme', value);
      // The state at the moment the splash first exists, before anything of it can be painted.
      const observer = new MutationObserver(() => {
        const splash = document.getElementById('zv-boot-splash');
        if (!splash) return;
        observer.disconnect();
        (window as unknown as { firstSight: object }).firstSight = {
          dark: document.documentElement.classList.contains('dark'),
          themeColor: document.querySelector('meta[name="theme-color"]')?.getAttribute('content'),
          splashText: getComputedStyle(splash).color,
        };
      });
      observer.observe(document, { subtree: true, childList: true });
    }, stored);
    await page.goto(host.origin);
    expect(await page.evaluate(() => (window as unknown as { firstSight: object }).firstSight)).toEqual({
      dark,
      themeColor,
      splashText,
    });
    await themeToggle(page).waitFor();
    await page.waitForFunction(() => !document.getElementById('zv-boot-splash'));
    expect(await page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(dark);
    expect(await page.evaluate(() => localStorage.getItem('zv_theme'))).toBe(kept);
    if (dark) await page.screenshot({ path: artifactPath('ready-dark.png') });
  });

  it('toggles the whole page and remembers the choice across a reload', async () => {
    const page = await newPage();
    await page.goto(host.origin);
    const canvas = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(await canvas()).toBe('rgb(247, 248, 246)');
    await page.getByRole('button', { name: 'التبديل للوضع الليلي' }).click();
    expect(await canvas()).toBe('rgb(9, 13, 22)');
    await page.reload();
    await page.getByRole('button', { name: 'التبديل للوضع النهاري' }).waitFor();
    expect(await canvas()).toBe('rgb(9, 13, 22)');
  });
});

describe('retiring earlier web builds', () => {
  it('deletes the legacy caches at load and leaves other caches and storage alone', async () => {
    const page = await newPage();
    await page.goto(host.origin);
    await themeToggle(page).waitFor();
    const legacy = [
      'workbox-precache-v2',
      'app-precache-x',
      'zelvora-offline-map-assets-v1',
      'zelvora-shell-v3',
    ];
    const kept = ['maps', 'user-data'];
    await page.evaluate(
      async (names) => {
        for (const name of names) await (await caches.open(name)).put('/probe', new Response(name));
        localStorage.setItem('zv_keep', '1');
        sessionStorage.setItem('zv_keep', '1');
      },
      [...legacy, ...kept],
    );

    await page.reload();
    await expect.poll(() => page.evaluate(async () => (await caches.keys()).sort())).toEqual(kept);
    const survivors = await page.evaluate(async () => {
      const packs = await new Promise<number>((done, fail) => {
        const request = indexedDB.open('ZelvoraV1DB');
        request.onerror = () => fail(new Error('cannot open ZelvoraV1DB'));
        request.onsuccess = () => {
          const count = request.result.transaction('mapPacks').objectStore('mapPacks').count();
          count.onsuccess = () => done(count.result);
        };
      });
      return { local: localStorage.getItem('zv_keep'), session: sessionStorage.getItem('zv_keep'), packs };
    });
    expect(survivors).toEqual({ local: '1', session: '1', packs: 3 });
  });

  it('serves a worker script that unregisters itself', async () => {
    const page = await newPage();
    await page.goto(host.origin);
    await page.evaluate(() => navigator.serviceWorker.register('/sw.js'));
    await expect
      .poll(() => page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), {
        timeout: 10_000,
      })
      .toBe(0);
  });
});

describe('served paths', () => {
  it.each([
    ['/assets/missing.js', 404],
    ['/icons/missing.png', 404],
    ['/map/missing.pbf', 404],
    ['/logo.png', 404],
    ['/driver/route', 200],
    ['/manager/invoices/', 200],
  ])('%s answers %s', async (path, status) => {
    const response = await fetch(`${host.origin}${path}`);
    expect(response.status).toBe(status);
    const body = await response.text();
    if (status === 404) expect(body).toContain('العودة إلى Zelvora');
    else expect(body).toContain('id="zv-boot-splash"');
  });

  it('opens the application on a client route', async () => {
    const page = await newPage();
    await page.goto(`${host.origin}/driver/route`);
    await themeToggle(page).waitFor();
    await page.waitForFunction(() => !document.getElementById('zv-boot-splash'));
    expect(new URL(page.url()).pathname).toBe('/driver/route');
  });

  it('serves the manifest and the icons it names', async () => {
    const manifest = (await (await fetch(`${host.origin}/manifest.webmanifest`)).json()) as {
      id: string;
      icons: { src: string; type: string }[];
    };
    expect(manifest.id).toBe('com.zelvora.app');
    for (const icon of manifest.icons) {
      const response = await fetch(`${host.origin}${icon.src}`);
      expect(response.status, icon.src).toBe(200);
      expect(response.headers.get('content-type'), icon.src).toContain(icon.type);
    }
  });
});

describe('offline by construction', () => {
  it('loads everything, fonts included, from its own origin', async () => {
    const page = await newPage();
    const foreign: string[] = [];
    const fonts: string[] = [];
    await page.context().route('**/*', async (route) => {
      const url = new URL(route.request().url());
      // Backend requests leave the page by design; only the page's own files must not.
      if (url.origin !== host.origin && !backendOrigins.includes(url.origin)) {
        foreign.push(url.href);
        await route.abort();
        return;
      }
      if (url.origin !== host.origin) {
        await route.abort();
        return;
      }
      if (url.pathname.endsWith('.woff2')) fonts.push(url.pathname);
      await route.continue();
    });
    await page.goto(host.origin);
    await themeToggle(page).waitFor();
    const loaded = await page.evaluate(async () => {
      await Promise.all([
        document.fonts.load('800 16px Tajawal', 'نظام التوزيع'),
        document.fonts.load('400 16px Tajawal', 'Zelvora'),
        document.fonts.load('500 16px Inter', '0123456789'),
      ]);
      return [
        document.fonts.check('800 16px Tajawal', 'نظام التوزيع'),
        document.fonts.check('400 16px Tajawal', 'Zelvora'),
        document.fonts.check('500 16px Inter', '0123456789'),
      ];
    });
    expect(loaded).toEqual([true, true, true]);
    expect(fonts.some((path) => /^\/assets\/tajawal-arabic-800-normal-[\w-]+\.woff2$/.test(path))).toBe(true);
    expect(fonts.some((path) => /^\/assets\/inter-latin-500-normal-[\w-]+\.woff2$/.test(path))).toBe(true);
    expect(foreign).toEqual([]);
  });
});

// The offline map in Debian's chromium with SwiftShader, drawing from the files of the desktop host:
// from mounting the map view to its first idle with every visible tile drawn, at the region's
// default view and at zoom 15 over the main town, with the archive read from memory (the runtime)
// against the PMTiles reader's own HTTP range requests to the same host (the baseline); and the
// frame rate of a 2-second pan over 200 shops, clustered and one by one.
//   node bench/map/run.mjs [path/to/zelvora]     (default: ../build/zelvora of this repository)
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { chromiumArgs, findChromium } from '../../scripts/chromium.mjs';
import { buildMapHarness, serveMapHarness } from '../../scripts/mapHarness.mjs';

const RUNS = 10;
const PANS = 3;
const hostPath = resolve(
  process.argv[2] ?? fileURLToPath(new URL('../../../build/zelvora', import.meta.url)),
);
const MAIN_TOWN = { lat: 32.7089, lng: 36.5695 };
const VIEWS = [
  { name: 'default view (zoom 11.8)', props: {} },
  { name: 'main town, zoom 15', props: { initialCenter: { ...MAIN_TOWN, zoom: 15 } } },
];

function startHost() {
  const child = spawn(hostPath, ['-headless', '-port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((ready, fail) => {
    child.once('error', (error) =>
      fail(new Error(`cannot start ${hostPath} (make build): ${error.message}`)),
    );
    createInterface({ input: child.stdout }).once('line', (line) => {
      const match = /^READY (http:\/\/127\.0\.0\.1:\d+)\/?$/.exec(line.trim());
      if (match) ready({ origin: match[1], stop: () => child.kill('SIGTERM') });
      else fail(new Error(`unexpected first line: ${line}`));
    });
  });
}

const stats = (samples) => {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
  return { median: at(0.5), p95: at(0.95), runs: samples.length };
};

async function harnessPage(browser, origin, archive) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  const page = await context.newPage();
  await page.goto(`${origin}/?archive=${archive}`);
  await page.waitForFunction(() => Boolean(window.zvMapHarness));
  return { page, close: () => context.close() };
}

/** Milliseconds from mounting the view to its first idle with all visible tiles drawn. */
function mountToIdle(page, props) {
  return page.evaluate(async (given) => {
    const harness = window.zvMapHarness;
    harness.unmount();
    await new Promise((done) => setTimeout(done, 50));
    const start = performance.now();
    harness.render({ theme: 'light', styleMode: 'basic', ...given });
    await harness.whenDrawn(60_000);
    return performance.now() - start;
  }, props);
}

function ring(count) {
  return Array.from({ length: count }, (_, index) => {
    const angle = index * 2.399963;
    const radius = 0.004 * Math.sqrt(index + 1);
    return {
      id: `s${index}`,
      name: `محل ${index + 1}`,
      lat: MAIN_TOWN.lat + radius * Math.sin(angle),
      lng: MAIN_TOWN.lng + radius * Math.cos(angle),
      status: index % 3 === 0 ? 'done' : 'active',
      orderNumber: index + 1,
    };
  });
}

/** Frames drawn during a linear 2-second pan, per second. */
async function panFps(page, zoom) {
  await page.evaluate(
    async ({ shops, center }) => {
      const harness = window.zvMapHarness;
      harness.unmount();
      harness.render({ theme: 'light', styleMode: 'basic', shops, initialCenter: center });
      await harness.whenDrawn(60_000);
    },
    { shops: ring(200), center: { ...MAIN_TOWN, zoom } },
  );
  const samples = [];
  for (let run = 0; run < PANS; run += 1) {
    samples.push(
      await page.evaluate(
        async (step) => {
          const map = window.zvMapHarness.map();
          let frames = 0;
          const count = () => (frames += 1);
          map.on('render', count);
          const start = performance.now();
          await new Promise((done) => {
            map.once('moveend', done);
            map.panBy([step, step / 3], { duration: 2000, easing: (t) => t });
          });
          const seconds = (performance.now() - start) / 1000;
          map.off('render', count);
          return frames / seconds;
        },
        run % 2 === 0 ? 260 : -260,
      ),
    );
  }
  return stats(samples);
}

const ms = (value) => value.toFixed(1).padStart(8);
let host;
let built;
let served;
let browser;
try {
  [host, built] = await Promise.all([startHost(), buildMapHarness()]);
  served = await serveMapHarness(built.folder, host.origin);
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: [...chromiumArgs(), '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  const results = {};
  for (const archive of ['memory', 'http']) {
    const { page, close } = await harnessPage(browser, served.origin, archive);
    // The first mount reads the archive and starts the worker; every run after it is measured.
    await mountToIdle(page, VIEWS[0].props);
    for (const view of VIEWS) {
      const samples = [];
      for (let run = 0; run < RUNS; run += 1) samples.push(await mountToIdle(page, view.props));
      results[`${archive}|${view.name}`] = stats(samples);
    }
    if (archive === 'memory') {
      results.panClustered = await panFps(page, 11);
      results.panSingle = await panFps(page, 14.5);
    }
    await close();
  }
  console.log(
    'Offline map, Chromium with SwiftShader, 390×844, mount → first idle with every visible tile drawn:',
  );
  for (const view of VIEWS) {
    const ours = results[`memory|${view.name}`];
    const base = results[`http|${view.name}`];
    console.log(
      `${view.name.padEnd(26)} in-memory range reads: median ${ms(ours.median)} ms  p95 ${ms(ours.p95)} ms (n=${ours.runs}) | ` +
        `PMTiles HTTP range source: median ${ms(base.median)} ms  p95 ${ms(base.p95)} ms | ratio ×${(ours.median / base.median).toFixed(2)}`,
    );
  }
  const fps = (value) => value.toFixed(1).padStart(5);
  console.log(
    `2-second pan over 200 shops: clustered (zoom 11) median ${fps(results.panClustered.median)} fps, ` +
      `one by one (zoom 14.5) median ${fps(results.panSingle.median)} fps (n=${PANS} each) | ` +
      `ratio one by one / clustered ×${(results.panSingle.median / results.panClustered.median).toFixed(2)}`,
  );
} finally {
  await browser?.close();
  await served?.close();
  built?.remove();
  host?.stop();
}

// Builds the manager benchmark page, serves it on loopback and runs it in Debian's chromium.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { chromium } from 'playwright-core';
import { build } from 'vite';

const root = fileURLToPath(new URL('.', import.meta.url));
const outDir = mkdtempSync(join(tmpdir(), 'zv-manager-bench-'));
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };

function serve(folder) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^\/+/, '');
    if (path.startsWith('..')) return void response.writeHead(400).end();
    const file = path === '' ? 'index.html' : path;
    try {
      const body = readFileSync(join(folder, file));
      response
        .writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' })
        .end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const ms = (value) => value.toFixed(1).padStart(9);
function row(name, { ours, baseline }, baselineName) {
  const ratio = baseline.median > 0 ? (ours.median / baseline.median).toFixed(2) : '–';
  console.log(
    `${name.padEnd(34)} median ${ms(ours.median)} ms  p95 ${ms(ours.p95)} ms  (n=${ours.runs}) | ` +
      `${baselineName}: median ${ms(baseline.median)} ms  p95 ${ms(baseline.p95)} ms | ratio ×${ratio}`,
  );
}

let server;
let browser;
try {
  await build({
    configFile: false,
    root,
    logLevel: 'error',
    plugins: [react(), tailwindcss()],
    // BENCH_DEBUG=1 keeps the code readable in the page's stack traces.
    build: {
      outDir,
      emptyOutDir: true,
      target: 'es2022',
      ...(process.env.BENCH_DEBUG ? { minify: false } : {}),
    },
  });
  server = await serve(outDir);
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });
  const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
  // A screen that fails shows only its boundary; the reason is in the page's console.
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') console.error(`page console: ${message.text()}`);
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/${process.env.BENCH_QUERY ?? ''}`);
  await page.waitForFunction(() => window.__benchResult || window.__benchError, null, { timeout: 900_000 });
  const error = await page.evaluate(() => window.__benchError);
  if (error) {
    await page.screenshot({ path: join(tmpdir(), 'zv-manager-bench-failure.png') });
    throw new Error(error);
  }
  const result = await page.evaluate(() => window.__benchResult);
  console.log('Manager workspace (50,000 invoices, 20,000 products, 5,000 customers stored), Chromium:');
  row('workspace cold start (all tables)', result.coldStart, 'Array.filter of the invoices');
  row('invoice log, first render', result.logRender, 'Array.filter of the invoices');
  row('invoice search, per keystroke', result.invoiceSearch, 'Array.filter by customer name');
  row('catalogue, first render', result.catalogueRender, 'Array.filter of the products');
  row('catalogue search, per keystroke', result.productSearch, 'Array.filter by product name');
  row('command bar open with a query', result.command, 'Array.filter of the record titles');
  row('one pulled invoice, until shown', result.rebuild.full, 'Array.filter of the invoices');
  row('  the live query of the table alone', result.rebuild.answered, 'Array.filter of the invoices');
  row('  ordering 50,000 newest first', result.rebuild.ordering, 'Array.filter of the invoices');
} finally {
  await browser?.close();
  server?.close();
  rmSync(outDir, { recursive: true, force: true });
}

// Builds the benchmark page, serves it on loopback and runs it in Debian's chromium.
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
const outDir = mkdtempSync(join(tmpdir(), 'zv-pos-bench-'));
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
    build: { outDir, emptyOutDir: true, target: 'es2022' },
  });
  server = await serve(outDir);
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });
  const page = await browser.newPage({ viewport: { width: 420, height: 900 } });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.__benchResult || window.__benchError, null, { timeout: 600_000 });
  const error = await page.evaluate(() => window.__benchError);
  if (error) {
    await page.screenshot({ path: join(tmpdir(), 'zv-pos-bench-failure.png') });
    throw new Error(error);
  }
  const result = await page.evaluate(() => window.__benchResult);
  console.log('POS and invoice commit (20,000 products, 5,000 customers, 10,000 invoices stored), Chromium:');
  row('product list, first render', result.firstRender, 'raw read of the catalogue');
  row('search, per keystroke', result.keystroke, 'plain substring filter');
  row('commitDriverInvoice', result.commit, 'raw IndexedDB transaction');
} finally {
  await browser?.close();
  server?.close();
  rmSync(outDir, { recursive: true, force: true });
}

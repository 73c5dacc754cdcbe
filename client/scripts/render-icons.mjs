// Renders the PNG icons from the mark in public/favicon.svg. Run after changing the mark:
//   npm run icons
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { chromiumArgs, findChromium } from './chromium.mjs';

const publicDir = fileURLToPath(new URL('../public/', import.meta.url));
const mark = readFileSync(`${publicDir}favicon.svg`, 'utf8');

// A maskable icon is cropped to a circle of 80% of its size: fill the whole square with the
// mark's gradient and shrink the route and pin into that safe zone.
function maskableSvg(markSvg) {
  const inner = markSvg.replace(/^\s*<svg[^>]*>/, '').replace(/<\/svg>\s*$/, '');
  const glyphs = inner.replace(/<rect[^>]*\/>/, '');
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" height="64" fill="none">
    <rect width="64" height="64" fill="url(#zv_mark_grad)"/>
    <g transform="translate(6.4 6.4) scale(0.8)">${glyphs}</g>
  </svg>`;
}

const icons = [
  { file: 'icons/icon-192.png', size: 192, svg: mark },
  { file: 'icons/icon-512.png', size: 512, svg: mark },
  { file: 'icons/icon-512-maskable.png', size: 512, svg: maskableSvg(mark) },
];

const browser = await chromium.launch({ executablePath: findChromium(), args: chromiumArgs() });
try {
  const page = await browser.newPage({ deviceScaleFactor: 1 });
  for (const icon of icons) {
    await page.setViewportSize({ width: icon.size, height: icon.size });
    const src = `data:image/svg+xml;base64,${Buffer.from(icon.svg).toString('base64')}`;
    await page.setContent(
      `<html><body style="margin:0;background:transparent">` +
        `<img src="${src}" width="${icon.size}" height="${icon.size}" style="display:block"></body></html>`,
    );
    await page.locator('img').evaluate((img) => img.decode());
    await page.screenshot({ path: `${publicDir}${icon.file}`, omitBackground: true });
    console.log(`wrote ${icon.file}`);
  }
} finally {
  await browser.close();
}

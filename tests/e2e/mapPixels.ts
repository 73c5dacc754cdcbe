// Reading what the map actually drew: a screenshot of part of the page, decoded in the page into
// pixels, and colour tests with a tolerance for antialiasing and blending.
import type { Page } from 'playwright-core';

export type Rgb = [number, number, number];
export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export function hexRgb(hex: string): Rgb {
  const value = Number.parseInt(hex.replace('#', ''), 16);
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
}

export const colourDistance = (a: Rgb, b: Rgb) =>
  Math.max(...a.map((channel, index) => Math.abs(channel - b[index]!)));

/** The pixels of a box of the page as drawn, row by row. */
export async function pixelsOf(page: Page, box: Box): Promise<Rgb[]> {
  const clip = {
    x: Math.max(0, Math.round(box.x)),
    y: Math.max(0, Math.round(box.y)),
    width: Math.max(1, Math.round(box.width)),
    height: Math.max(1, Math.round(box.height)),
  };
  const png = (await page.screenshot({ clip })).toString('base64');
  return page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (char) => char.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d')!;
    context.drawImage(image, 0, 0);
    const { data: rgba } = context.getImageData(0, 0, image.width, image.height);
    const pixels: [number, number, number][] = [];
    for (let index = 0; index < rgba.length; index += 4)
      pixels.push([rgba[index]!, rgba[index + 1]!, rgba[index + 2]!]);
    return pixels;
  }, png);
}

/** How many pixels of the list lie within `tolerance` of the colour on every channel. */
export function countNear(pixels: readonly Rgb[], hex: string, tolerance: number): number {
  const target = hexRgb(hex);
  return pixels.filter((pixel) => colourDistance(pixel, target) <= tolerance).length;
}

/** A square box of `size` pixels around a point. */
export const around = (point: { x: number; y: number }, size: number): Box => ({
  x: point.x - size / 2,
  y: point.y - size / 2,
  width: size,
  height: size,
});

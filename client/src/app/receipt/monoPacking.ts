// Turning the drawn receipt into the 1-bit raster a thermal head prints: blend over white,
// threshold the luminance, pack eight pixels a byte with the leftmost in the high bit.

const BLACK_BELOW = 175;

export interface MonoRaster {
  /** (width + 7) / 8 bytes per row, rows top to bottom, a set bit is black. */
  packed: Uint8Array;
  bytesPerRow: number;
}

/** Packs the RGBA pixels and rewrites them in place to the same pure black and white. */
export function packMonochrome(rgba: Uint8ClampedArray, width: number, height: number): MonoRaster {
  const bytesPerRow = Math.floor((width + 7) / 8);
  const packed = new Uint8Array(bytesPerRow * height);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const at = (y * width + x) * 4;
      const alpha = rgba[at + 3] ?? 255;
      // Integer weights on colours scaled by 255, so a grey of exactly the threshold stays white.
      const over = (value: number) => (alpha < 255 ? value * alpha + 255 * (255 - alpha) : value * 255);
      const luminance =
        299 * over(rgba[at] ?? 255) + 587 * over(rgba[at + 1] ?? 255) + 114 * over(rgba[at + 2] ?? 255);
      const black = luminance < BLACK_BELOW * 1000 * 255;
      if (black) packed[y * bytesPerRow + (x >> 3)]! |= 0x80 >> (x & 7);
      const ink = black ? 0 : 255;
      rgba[at] = ink;
      rgba[at + 1] = ink;
      rgba[at + 2] = ink;
      rgba[at + 3] = 255;
    }
  }
  return { packed, bytesPerRow };
}

/** Standard Base64 of raw bytes. */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

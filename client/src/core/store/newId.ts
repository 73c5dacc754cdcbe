// Time-ordered identifiers in the UUID version 7 layout: text order is creation order, also
// for many identifiers made within one millisecond.

export type RandomFill = (bytes: Uint8Array<ArrayBuffer>) => void;

function platformRandom(): RandomFill {
  const crypto = globalThis.crypto as Crypto | undefined;
  if (crypto?.getRandomValues) return (bytes) => crypto.getRandomValues(bytes);
  return (bytes) => {
    for (let i = 0; i < bytes.length; i += 1) bytes[i] = Math.floor(Math.random() * 256);
  };
}

export function createIdGenerator(now: () => number = Date.now, fillRandom: RandomFill = platformRandom()) {
  let lastMs = -1;
  let counter = 0;
  return function nextId(): string {
    const ms = Math.floor(now());
    if (ms <= lastMs) {
      counter += 1;
      // The 12-bit counter is exhausted: borrow the next millisecond.
      if (counter > 0xfff) {
        lastMs += 1;
        counter = 0;
      }
    } else {
      lastMs = ms;
      counter = 0;
    }
    const bytes = new Uint8Array(16);
    fillRandom(bytes);
    let time = lastMs;
    for (let i = 5; i >= 0; i -= 1) {
      bytes[i] = time % 256;
      time = Math.floor(time / 256);
    }
    bytes[6] = 0x70 | ((counter >> 8) & 0x0f);
    bytes[7] = counter & 0xff;
    bytes[8] = ((bytes[8] ?? 0) & 0x3f) | 0x80;
    const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
    return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
  };
}

export const newId = createIdGenerator();

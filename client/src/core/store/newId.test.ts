import { describe, expect, it } from 'vitest';
import { createIdGenerator, newId } from './newId';

const UUID_V7 = /^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function sequence(times: number[]) {
  let call = 0;
  return () => times[Math.min(call++, times.length - 1)] ?? 0;
}

const maxRandom = (bytes: Uint8Array) => bytes.fill(0xff);

function expectStrictlyIncreasing(ids: string[]) {
  for (let i = 1; i < ids.length; i += 1) {
    expect(ids[i]! > ids[i - 1]!, `id ${i} sorts after id ${i - 1}`).toBe(true);
  }
}

describe('newId', () => {
  it('has the version 7 layout in lower-case hexadecimal', () => {
    expect(newId()).toMatch(UUID_V7);
  });

  it('writes the millisecond big-endian in the first 48 bits', () => {
    const id = createIdGenerator(() => 0x0123456789ab, maxRandom)();
    expect(id.replace(/-/g, '').slice(0, 12)).toBe('0123456789ab');
    expect(id).toMatch(UUID_V7);
  });

  it('keeps creation order within one millisecond past the 4096 counter values', () => {
    // The random bytes are all ones: any ordering left to them would show up as a wrong order.
    const next = createIdGenerator(() => 1_700_000_000_000, maxRandom);
    const ids = Array.from({ length: 4097 * 2 }, () => next());
    expectStrictlyIncreasing(ids);
    expect(new Set(ids).size).toBe(ids.length);
    for (const id of ids) expect(id).toMatch(UUID_V7);
  });

  it('borrows the next millisecond once the counter is exhausted', () => {
    const next = createIdGenerator(() => 1000, maxRandom);
    const ids = Array.from({ length: 4097 }, () => next());
    expect(ids[4095]!.slice(14, 18)).toBe('7fff');
    expect(ids[4096]!.replace(/-/g, '').slice(0, 12)).toBe((1001).toString(16).padStart(12, '0'));
    expect(ids[4096]!.slice(14, 18)).toBe('7000');
  });

  it('still increases when the clock steps back', () => {
    const next = createIdGenerator(sequence([5000, 5000, 4000, 3000, 5001]), maxRandom);
    expectStrictlyIncreasing(Array.from({ length: 5 }, () => next()));
  });

  it('starts the counter again in a new millisecond', () => {
    const next = createIdGenerator(sequence([10, 10, 11]), () => undefined);
    const [, second, third] = Array.from({ length: 3 }, () => next());
    expect(second!.slice(14, 18)).toBe('7001');
    expect(third!.slice(14, 18)).toBe('7000');
  });
});

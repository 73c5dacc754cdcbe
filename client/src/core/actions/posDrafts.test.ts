import { afterEach, describe, expect, it } from 'vitest';
import { ZelvoraDatabase } from '../store';
import { saleLine } from '../rules/invoice/testLines';
import { draftAgeText, parseDraftPayload, readDraft, saveDraft } from './posDrafts';

const NOW = Date.parse('2025-03-01T12:00:00.000Z');
const before = (ms: number) => new Date(NOW - ms).toISOString();
const MINUTE = 60_000;

describe('draftAgeText', () => {
  it.each([
    [0, 'الآن'],
    [2 * MINUTE - 1, 'الآن'],
    [2 * MINUTE, 'منذ 2 د'],
    [59 * MINUTE, 'منذ 59 د'],
    [60 * MINUTE, 'منذ 1 س'],
    [23 * 60 * MINUTE, 'منذ 23 س'],
    [24 * 60 * MINUTE, 'منذ يوم'],
    [3 * 24 * 60 * MINUTE, 'منذ 3 أيام'],
  ])('%i ms ago reads %s', (age, text) => {
    expect(draftAgeText(before(age), NOW)).toBe(text);
  });
});

describe('parseDraftPayload', () => {
  it.each(['not json', '[]', 'null'])('refuses %s', (text) => {
    expect(parseDraftPayload(text)).toBeNull();
  });

  it('keeps only line objects and defaults the notes', () => {
    const cart = parseDraftPayload(JSON.stringify({ lines: [saleLine(), 3, { x: 1 }], returns: 'x' }));
    expect(cart).toEqual({ lines: [saleLine()], returns: [], notes: '' });
  });
});

describe('saveDraft', () => {
  let db: ZelvoraDatabase | undefined;
  afterEach(async () => {
    await db?.delete();
  });

  it('writes a cart under the driver and customer and deletes it when the cart empties', async () => {
    db = new ZelvoraDatabase('pos-drafts-test');
    const cart = { lines: [saleLine()], returns: [], notes: 'x' };
    await saveDraft(db, 'd1', 'c1', cart, NOW);
    expect(await readDraft(db, 'd1', 'c1')).toEqual({ cart, updatedAt: before(0) });
    expect(await readDraft(db, 'd1', 'c2')).toBeNull();
    await saveDraft(db, 'd1', 'c1', { lines: [], returns: [], notes: ' ' }, NOW);
    expect(await db.posDrafts.count()).toBe(0);
  });
});

// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { memoryStore } from '../testing/scriptedFetch';
import { createDesktopDetector, DESKTOP_PROBE_KEY } from './desktop';

function page(html: string) {
  const doc = document.implementation.createHTMLDocument('page');
  doc.head.innerHTML = html;
  return doc;
}

const MARKER = '<meta name="zv-desktop" content="1" />';

describe('desktop detection', () => {
  it.each([
    ['127.0.0.1:47821 without the meta element', '127.0.0.1', '47821', '', {}, true],
    ['localhost:47821', 'localhost', '47821', '', {}, true],
    ['the meta element on any address', 'example.test', '', MARKER, {}, true],
    ['localhost on another port', 'localhost', '5173', '', {}, false],
    ['another host on port 47821', '192.168.1.9', '47821', '', {}, false],
    ['a positive earlier probe in the tab', 'example.test', '443', '', { [DESKTOP_PROBE_KEY]: '1' }, true],
    ['another stored probe value', 'example.test', '443', '', { [DESKTOP_PROBE_KEY]: 'true' }, false],
  ])('%s', async (_, hostname, port, head, stored, expected) => {
    const detector = createDesktopDetector({
      location: { hostname, port },
      document: page(head),
      session: memoryStore(stored),
    });
    expect(detector.isDesktopBuild()).toBe(expected);
    expect(await detector.probeDesktopHost()).toBe(expected);
  });

  it('stays a desktop build once found, whatever changes later', () => {
    const doc = page(MARKER);
    const detector = createDesktopDetector({ location: undefined, document: doc, session: undefined });
    expect(detector.isDesktopBuild()).toBe(true);
    doc.head.innerHTML = '';
    expect(detector.isDesktopBuild()).toBe(true);
  });

  it('answers false without a window or document', async () => {
    const detector = createDesktopDetector({ location: undefined, document: undefined, session: undefined });
    expect(detector.isDesktopBuild()).toBe(false);
    expect(await detector.probeDesktopHost()).toBe(false);
  });
});

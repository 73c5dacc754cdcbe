import { describe, expect, it, vi } from 'vitest';
import { requestPersistentStorage } from './persistentStorage';

describe('requestPersistentStorage', () => {
  it('asks once when the storage is not persistent yet', async () => {
    const persist = vi.fn(() => Promise.resolve(true));
    await requestPersistentStorage({ persisted: () => Promise.resolve(false), persist });
    expect(persist).toHaveBeenCalledTimes(1);
  });

  it('does not ask again when the storage is already persistent', async () => {
    const persist = vi.fn(() => Promise.resolve(true));
    await requestPersistentStorage({ persisted: () => Promise.resolve(true), persist });
    expect(persist).not.toHaveBeenCalled();
  });

  it.each([
    ['no storage manager', undefined],
    ['no persist operation', { persisted: () => Promise.resolve(false) }],
    [
      'a failing check',
      { persisted: () => Promise.reject(new Error('denied')), persist: () => Promise.resolve(true) },
    ],
    [
      'a failing request',
      { persisted: () => Promise.resolve(false), persist: () => Promise.reject(new Error('no')) },
    ],
  ])('ignores %s', async (_, storage) => {
    await expect(requestPersistentStorage(storage)).resolves.toBeUndefined();
  });
});

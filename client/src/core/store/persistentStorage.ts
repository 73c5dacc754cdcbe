type StorageManagerLike = Pick<StorageManager, 'persist' | 'persisted'>;

/** Asks the browser to keep this site's storage; any refusal or failure is ignored. */
export async function requestPersistentStorage(
  storage: Partial<StorageManagerLike> | undefined = globalThis.navigator?.storage,
): Promise<void> {
  try {
    if (typeof storage?.persist !== 'function' || typeof storage.persisted !== 'function') return;
    if (await storage.persisted()) return;
    await storage.persist();
  } catch {
    // The browser decides; the application works either way.
  }
}

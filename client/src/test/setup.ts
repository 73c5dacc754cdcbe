// Every test process gets an in-memory IndexedDB.
import 'fake-indexeddb/auto';

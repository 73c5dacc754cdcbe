// Every test process gets an in-memory IndexedDB.
import 'fake-indexeddb/auto';
import { configure } from '@testing-library/dom';

// The workspaces are loaded lazily; on a busy machine the first load of one in a test file takes
// longer than the library's one-second default wait.
configure({ asyncUtilTimeout: 5_000 });

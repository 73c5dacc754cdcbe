import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles/index.css';
import './ui/ui.css';
import { installChunkReloadRecovery } from './app/chunkReload';
import { Root } from './app/Root';
import { browserServices } from './app/session/browserServices';

installChunkReloadRecovery({
  addEventListener: (type, listener) => window.addEventListener(type, listener),
  // Reached lazily: a tab with blocked storage throws on access, not on load.
  sessionStorage: {
    getItem: (key) => window.sessionStorage.getItem(key),
    setItem: (key, value) => window.sessionStorage.setItem(key, value),
  },
  reload: () => window.location.reload(),
  now: Date.now,
});

const services = {
  ...browserServices(),
  // The map runtime brings MapLibre with it, so it is fetched only when the cache is filled.
  prewarmMapCache: () =>
    import('./map/runtime/offlinePmtiles').then((runtime) => runtime.prewarmOfflineMapCache()),
};
const mount = document.getElementById('root');
if (!mount) throw new Error('index.html has no #root element');
createRoot(mount).render(
  <StrictMode>
    <Root services={services} />
  </StrictMode>,
);

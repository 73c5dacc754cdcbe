// Retires what earlier web builds left behind: every service worker of this origin and the
// caches they filled. The client's files now come from the host itself, so an upgraded host
// must never be shadowed by stale copies. Nothing else (IndexedDB, storage, other caches) is touched.
(function () {
  function isLegacyCacheName(name) {
    return (
      name.indexOf('workbox') !== -1 ||
      name.indexOf('precache') !== -1 ||
      name === 'zelvora-offline-map-assets-v1' ||
      name.indexOf('zelvora-') === 0
    );
  }

  function ignore() {}

  try {
    if ('serviceWorker' in navigator) {
      window.addEventListener('load', function () {
        navigator.serviceWorker
          .getRegistrations()
          .then(function (registrations) {
            registrations.forEach(function (registration) {
              registration.unregister().catch(ignore);
            });
          })
          .catch(ignore);
      });
    }
  } catch {
    // No service-worker access in this context.
  }

  try {
    if ('caches' in window) {
      window.caches
        .keys()
        .then(function (names) {
          names.forEach(function (name) {
            if (isLegacyCacheName(name)) window.caches.delete(name).catch(ignore);
          });
        })
        .catch(ignore);
    }
  } catch {
    // No Cache Storage in this context.
  }
})();

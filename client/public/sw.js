// A stale worker that updates to this script removes itself: it takes over at once and
// unregisters. It handles no fetch and creates no cache.
self.addEventListener('install', function () {
  self.skipWaiting();
});

self.addEventListener('activate', function (event) {
  event.waitUntil(
    self.registration.unregister().catch(function () {
      // Nothing more can be done from here.
    }),
  );
});

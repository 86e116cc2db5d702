// The site's service worker: on its first visit it keeps every file of the site, so
// that afterwards the whole gallery runs offline. Pages and files come from what it
// kept (a page's address with ?args= or #run= is the same page); anything else goes
// to the network. make-site.py writes the version and the list of files in.
'use strict';
const version = '@VERSION@';
const files = ['@FILES@'];
const cacheName = 'pcsim-' + version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('pcsim-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});

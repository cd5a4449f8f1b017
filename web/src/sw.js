// The page's service worker: keeps the page's own files, and nothing else,
// so that the page opens and converts with the network off. The build
// writes the version (a digest of those files) and their list in, so a
// changed page is a changed worker: the browser installs it, it keeps the
// new files under a new name and drops the old ones.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = `zelmora-${VERSION}`;
const home = new URL('./', self.location).href;
const own = new Set(FILES.map((f) => new URL(f, self.location).href));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('zelmora-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// Downloads the page streams: each announced with its converted stream,
// then asked for once at its own address, and answered with the stream as
// the Worker converts it.
const downloads = new Map();
self.addEventListener('message', (event) => {
  const m = event.data;
  if (!m || m.type !== 'download') return;
  downloads.set(new URL(m.path, home).href, m);
  event.ports[0].postMessage('ready');
});

// The page's own files from the kept copy; any other request goes to the
// network as if there were no worker (the page makes none).
self.addEventListener('fetch', (event) => {
  const { request } = event;
  const download = downloads.get(request.url);
  if (download) {
    downloads.delete(request.url);
    event.respondWith(new Response(download.stream, { headers: {
      'Content-Type': 'application/octet-stream',
      'Content-Disposition': `attachment; filename*=UTF-8''${encodeURIComponent(download.name)}`,
    } }));
    return;
  }
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const key = url.href === home ? new URL('index.html', home).href : url.href;
  if (!own.has(key)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(key))
    .then((kept) => kept || fetch(request)));
});

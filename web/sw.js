// The game's service worker: it keeps one build's files for playing with no
// network. Each build has its own cache, named after the hash of its files
// (web/pack.js stamps the name and the list in). A new build installs beside
// the old one, checks every file it fetched against the list (a server that
// moved on to yet another build mid-way fails the install, which is tried
// again on the next visit), and only then takes over and drops the old
// cache, so a cache never holds the files of two builds.
//
// The page is fetched from the network while there is one, so a new build
// shows on the next visit; it asks for the game's files with its build's
// name in the address (game.js?v=BUILD), so those always belong to the page
// that asks, from the cache or from the network. With no network the cached
// page starts the cached build.
'use strict';
const BUILD = '@BUILD@';
const FILES = '@FILES@';
const CACHE = 'feast-' + BUILD;
const PAGE = new URL('index.html', self.registration.scope).href;

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');

// The page has just fetched most of these: the browser's HTTP cache gives
// them again (the build's files are immutable under their addresses, the
// rest is revalidated), so installing costs no second download.
async function fetchChecked(file) {
  const response = await fetch(file.url);
  if (!response.ok) throw new Error(`${file.url}: the server answered ${response.status}`);
  const digest = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
  if (digest !== file.sha256) throw new Error(`${file.url} is not the file of build ${BUILD}`);
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(FILES.map(fetchChecked));
    const cache = await caches.open(CACHE);
    await Promise.all(FILES.map((file, i) => cache.put(new URL(file.url, self.registration.scope).href, responses[i])));
    await self.skipWaiting();
  })().catch(async (e) => {
    await caches.delete(CACHE);
    throw e;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('feast-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(async (offline) => {
      const page = await caches.match(PAGE, { cacheName: CACHE });
      if (page) return page;
      throw offline;
    }));
    return;
  }
  event.respondWith(caches.match(request, { cacheName: CACHE }).then((hit) => hit || fetch(request)));
});

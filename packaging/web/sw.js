// The page's service worker: keeps the whole site in one cache on the first visit, so that the
// game loads and plays with no connection. The cache is named by the build (scripts/build-web
// writes the name and the site's files in place of the two marks below), and this worker
// answers only from its own: a new build's worker fills its own cache whole before it takes
// over, and then deletes the old one, so a page never runs one build's fimbo.js with another's
// fimbo.wasm.
'use strict';

const Build = '@FIMBO_BUILD@';
const SiteFiles = ['@FIMBO_SITE_FILES@'];
// Caches belong to the whole host: this folder's are named by its address, so that another
// copy of the game elsewhere on the same host keeps its own.
const CachePrefix = `fimbo ${self.registration.scope} `;
const CacheName = CachePrefix + Build;

// Every file, fetched anew (not from the browser's HTTP cache, which may hold an older build's),
// into the new cache; one that fails fails the install, and the old build stays.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const Cache = await caches.open(CacheName);
    await Cache.addAll(SiteFiles.map((name) => new Request(name, { cache: 'reload' })));
  })());
});

// Taking over: the other builds' caches go, and pages that no worker controls yet (the first
// visit) are taken at once; they run this build already.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const Name of await caches.keys()) {
      if (Name !== CacheName && Name.startsWith(CachePrefix)) {
        await caches.delete(Name);
      }
    }
    await self.clients.claim();
  })());
});

// The page asks a waiting worker to take over when the player chooses the new version.
self.addEventListener('message', (event) => {
  if (event.data === 'activate') {
    self.skipWaiting();
  }
});

// The site's own files from this build's cache (the folder's address is the page); anything
// else, or a file the cache lacks, from the network as usual.
self.addEventListener('fetch', (event) => {
  const Asked = event.request;
  if (Asked.method !== 'GET') {
    return;
  }
  const Url = new URL(Asked.url);
  const Scope = new URL(self.registration.scope);
  if (Url.origin !== Scope.origin || !Url.pathname.startsWith(Scope.pathname)) {
    return;
  }
  const Name = Url.pathname.slice(Scope.pathname.length) || 'index.html';
  if (!SiteFiles.includes(Name)) {
    return;
  }
  event.respondWith((async () => {
    const Cache = await caches.open(CacheName);
    return (await Cache.match(Name)) ?? fetch(Asked);
  })());
});

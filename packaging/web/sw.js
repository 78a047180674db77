// The page's service worker: keeps the whole site in one cache, so that the game loads and plays
// with no connection. The page loads the game's larger files only once this worker controls it,
// so that every file crosses the network once: those the page fetched before (its own small
// files) are taken from the browser's HTTP cache where it still holds them, the rest come as
// the host serves them, compressed ones as NAME.gz, unpacked here.
//
// The cache is named by the build, and scripts/build-web writes the build's name and every
// file's SHA-256 in place of the two marks below: a file is kept only when it is this build's
// own, so a half-finished upload fails the install (the old build stays, and the next visit
// tries again), and a page never runs one build's fimbo.js with another's fimbo.wasm.
'use strict';

const Build = '@FIMBO_BUILD@';
// Each file: [the file fetched from the host, the SHA-256 of its bytes as the page reads them].
const SiteFiles = {
  // @FIMBO_SITE_FILES@
};
// Caches belong to the whole host: this folder's are named by its address, so that another
// copy of the game elsewhere on the same host keeps its own.
const CachePrefix = `fimbo ${self.registration.scope} `;
const CacheName = CachePrefix + Build;
// The header of a kept file that names its SHA-256, so that a later build takes an unchanged
// file from this build's cache instead of the network.
const HashHeader = 'X-Fimbo-SHA256';
const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.bmp': 'image/bmp',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.json': 'application/manifest+json',
};

function typeOf(name) {
  const Dot = name.lastIndexOf('.');
  return Types[Dot < 0 ? '' : name.slice(Dot)] ?? 'application/octet-stream';
}

async function sha256(bytes) {
  const Digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return [...Digest].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

// A .gz file's bytes unpacked; a host that sent it with Content-Encoding: gzip had the browser
// unpack it already (no gzip header left).
async function unpacked(source, bytes) {
  if (!source.endsWith('.gz') || bytes[0] !== 0x1f || bytes[1] !== 0x8b) {
    return bytes;
  }
  const Stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(Stream).arrayBuffer());
}

function keptResponse(name, bytes, hash) {
  return new Response(bytes, { headers: { 'Content-Type': typeOf(name), [HashHeader]: hash } });
}

// The file of this build named name, from the host: with mode 'force-cache' from the browser's
// HTTP cache where it holds it, and from the network where it holds another build's or none.
// The page itself is asked for first by the folder's address, as players open it (and as the
// browser's HTTP cache holds it then). Rejects when the host answers with an error or with
// another build's file.
async function fetchOwn(name, mode) {
  const [Hosted, Hash] = SiteFiles[name];
  const Modes = mode === 'force-cache' ? ['force-cache', 'reload'] : [mode];
  let failure = null;
  for (const Source of name === 'index.html' ? ['./', Hosted] : [Hosted]) {
    for (const Mode of Modes) {
      const Answer = await fetch(new Request(Source, { cache: Mode }));
      if (!Answer.ok) {
        failure = `${Source}: ${Answer.status} ${Answer.statusText}`.trim();
        break;
      }
      const Bytes = await unpacked(Source, new Uint8Array(await Answer.arrayBuffer()));
      if (await sha256(Bytes) === Hash) {
        return keptResponse(name, Bytes, Hash);
      }
      failure = `${Source}: not the file of build ${Build}`;
    }
  }
  throw new Error(failure);
}

// This build's file from an earlier build's cache, where it has not changed.
async function keptBefore(name) {
  for (const Name of await caches.keys()) {
    if (Name !== CacheName && Name.startsWith(CachePrefix)) {
      const Kept = await (await caches.open(Name)).match(name);
      if (Kept && Kept.headers.get(HashHeader) === SiteFiles[name][1]) {
        return keptResponse(name, new Uint8Array(await Kept.arrayBuffer()), SiteFiles[name][1]);
      }
    }
  }
  return null;
}

// Every file into the new cache, each checked; one that fails fails the install, and the cache
// begun is taken away: the browser tries again at the page's next visit.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    try {
      const Cache = await caches.open(CacheName);
      await Promise.all(Object.keys(SiteFiles).map(async (name) => {
        await Cache.put(name, (await keptBefore(name)) ?? await fetchOwn(name, 'force-cache'));
      }));
    } catch (error) {
      await caches.delete(CacheName);
      throw error;
    }
  })());
});

// Taking over: the other builds' caches go, and pages that no worker controls yet (the first
// visit) are taken at once; they run this build already. A page already running keeps the
// program and the pictures it loaded: it fetches nothing more, and is offered a reload.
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

// The page asks a waiting worker to take over when the player chooses the new version, and an
// active one to take it when the page came without one (a reload that bypassed the worker).
self.addEventListener('message', (event) => {
  if (event.data === 'activate') {
    self.skipWaiting();
  } else if (event.data === 'claim') {
    event.waitUntil(self.clients.claim());
  }
});

// A file this build's cache lacks (Cache Storage cleared by the player or the browser): fetched
// and kept again when the host still has this build's; otherwise the host's as it is, and the
// worker looks for the host's new build.
async function refetched(name) {
  try {
    const Own = await fetchOwn(name, 'reload');
    // Kept again only while this build's cache is there: a worker a newer one replaced does
    // not make its deleted cache anew.
    if (await caches.has(CacheName)) {
      await (await caches.open(CacheName)).put(name, Own.clone());
    }
    return Own;
  } catch (error) {
    console.warn(`${error}; looking for a new version`);
    self.registration.update().catch(() => {});
    const [Source] = SiteFiles[name];
    const Answer = await fetch(new Request(Source, { cache: 'reload' }));
    if (!Answer.ok) {
      return Answer;
    }
    const Bytes = await unpacked(Source, new Uint8Array(await Answer.arrayBuffer()));
    return new Response(Bytes, { headers: { 'Content-Type': typeOf(name) } });
  }
}

// The site's own files from this build's cache (the folder's address is the page); anything
// else from the network as usual.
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
  if (!Object.hasOwn(SiteFiles, Name)) {
    return;
  }
  // A fetch that fails (no network, or the page gone away) is the page's network error, as
  // without a worker.
  event.respondWith((async () => {
    const Kept = await caches.match(Name, { cacheName: CacheName });
    return Kept ?? refetched(Name);
  })().catch(() => Response.error()));
});

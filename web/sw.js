// Keeps every file of the site, so that after one visit the page starts
// and runs without the network: cache first, the network only for what
// the cache lacks. Each build of the site has a cache of its own, named
// after the version and the site's digest, and each page is served whole
// from the cache it was first served from: a page opened before an update
// goes on with its own scripts and module to its end, whatever version
// the site has moved on to; a page opened after it gets the new one. The
// caches no page uses any more go (only this page's: a host may serve
// other pages from the same origin).
const SITE = "@SITE_DIGEST@";
const CACHE = `quibrax-@PROJECT_VERSION@-${SITE}`;
const FILES = "@SITE_FILES@".split(" ");
// Each file's digest as the build made it, in the order of FILES.
const INTEGRITY = "@SITE_INTEGRITY@".split(" ");
// Which cache each page (client) is served from, kept where a restarted
// worker finds it.
const PAGES = "quibrax-pages";
// A page that was just served may not be listed as a client yet.
const YOUNG_MS = 60000;

function pageKey(id) {
  return new URL(`page/${encodeURIComponent(id)}`, self.registration.scope);
}

async function remember(id, cache) {
  const pages = await caches.open(PAGES);
  await pages.put(pageKey(id), new Response(JSON.stringify({ cache, at: Date.now() })));
}

async function recalled(id) {
  const record = await (await caches.open(PAGES)).match(pageKey(id));
  return record ? (await record.json()).cache : null;
}

// Forgets the pages that are gone and takes away the caches no page uses.
async function tidy(live) {
  const ids = new Set(live.map((client) => client.id));
  const pages = await caches.open(PAGES);
  const used = new Set([CACHE]);
  for (const key of await pages.keys()) {
    const { cache, at } = await (await pages.match(key)).json();
    const id = decodeURIComponent(new URL(key.url).pathname.split("/").pop());
    if (ids.has(id) || Date.now() - at < YOUNG_MS) used.add(cache);
    else await pages.delete(key);
  }
  for (const name of await caches.keys())
    if (name.startsWith("quibrax-") && name !== PAGES && !used.has(name)) await caches.delete(name);
}

// Only a build whose every file is the one it was built with: during a
// half-finished upload a file fails its digest, the install fails, and the
// build before goes on serving; the browser tries again at a later visit.
self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const requests = FILES.map((file, i) => new Request(file, { cache: "reload", integrity: INTEGRITY[i] }));
    const cache = await caches.open(CACHE);
    try {
      await cache.addAll(requests);
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
    await self.skipWaiting();
  })());
});

// The pages open now that no worker served (the first visit's, loaded
// from the network with this build) are this build's; the others keep
// theirs.
self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const live = await self.clients.matchAll({ type: "window", includeUncontrolled: true });
    for (const client of live) if (!(await recalled(client.id))) await remember(client.id, CACHE);
    await tidy(live);
    await self.clients.claim();
  })());
});

async function answer(event) {
  let name = CACHE;
  if (event.request.mode === "navigate") {
    if (event.resultingClientId) await remember(event.resultingClientId, CACHE);
  } else if (event.clientId) {
    name = (await recalled(event.clientId)) || CACHE;
  }
  // A cache taken away under a page (its storage cleared) leaves the network.
  const cache = (await caches.has(name)) ? await caches.open(name) : null;
  return (await cache?.match(event.request, { ignoreSearch: true })) || fetch(event.request);
}

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(answer(event));
  if (event.request.mode === "navigate")
    event.waitUntil(self.clients.matchAll({ type: "window", includeUncontrolled: true }).then(tidy));
});

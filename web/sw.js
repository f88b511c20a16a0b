// Keeps every file of the site, so that after one visit the page starts
// and runs without the network: cache first, the network only for what
// the cache lacks. The cache is named after the version: a new release
// installs its own files and takes away the older releases' caches (only
// this page's: a host may serve other pages from the same origin).
const CACHE = "quibrax-@PROJECT_VERSION@";
const FILES = "@SITE_FILES@".split(" ");

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(FILES.map((file) => new Request(file, { cache: "reload" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("quibrax-") && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return (await cache.match(event.request, { ignoreSearch: true })) || fetch(event.request);
  })());
});

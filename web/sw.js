// Offline play: every file of the page is cached on the first visit and served from the cache
// after, the network asked only for what the cache lacks. The cache is named after the build, so
// that a new build's worker replaces the files and drops the old cache.
"use strict";
const CACHE = "brackenfell-@BUILD_VERSION@";
const FILES = ["./", "index.html", "page.js", "brackenfell.js", "brackenfell.wasm", "brackenfell.data",
  "files.json", "manifest.webmanifest", "icon.svg"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("brackenfell-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  // The page's address carries its options (?drive=1): the cached page serves them all.
  const key = url.pathname.endsWith("/") || url.pathname.endsWith("/index.html") ? "index.html" : event.request;
  event.respondWith(caches.open(CACHE).then((c) => c.match(key, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});

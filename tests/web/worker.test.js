// The service worker's own logic in Node, without a browser: the site's
// built sw.js run twice, as build A and as build B (its cache named after
// another digest), over stand-ins for the origin's caches, its window
// clients and the server. So the order of events a browser seldom shows can
// be set: a page whose navigation A answered but that is no client yet
// when B takes over.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import vm from "node:vm";
import { site } from "./harness.js";

const SCOPE = "https://quibrax.example/";
const text = readFileSync(join(site, "sw.js"), "utf8");
const digest = text.match(/^\/\/ site ([0-9a-f]{64})$/m)[1];

// What the server hands out now: each file's body names the build.
const server = { build: "A" };
const fetchFromServer = async (request) => new Response(`${server.build} ${new URL(request.url).pathname}`);

// The Cache API as the worker uses it; every lookup ignores the query.
const keyOf = (r) => {
  const url = new URL(typeof r === "string" ? r : r.url ?? String(r), SCOPE);
  url.search = "";
  return url.href;
};
class Cache {
  entries = new Map();
  async match(r) {
    const body = this.entries.get(keyOf(r));
    return body === undefined ? undefined : new Response(body);
  }
  async put(r, response) { this.entries.set(keyOf(r), await response.arrayBuffer()); }
  async keys() { return [...this.entries.keys()].map((url) => new Request(url)); }
  async delete(r) { return this.entries.delete(keyOf(r)); }
  async addAll(requests) {
    const responses = await Promise.all(requests.map(fetchFromServer));
    for (const [i, r] of requests.entries()) await this.put(r, responses[i]);
  }
}
function origin() {
  const named = new Map();
  const caches = {
    async open(name) {
      if (!named.has(name)) named.set(name, new Cache());
      return named.get(name);
    },
    async has(name) { return named.has(name); },
    async keys() { return [...named.keys()]; },
    async delete(name) { return named.delete(name); },
  };
  const clients = {
    ids: [],
    async matchAll() { return this.ids.map((id) => ({ id, type: "window" })); },
    async claim() {},
  };
  return { caches, clients };
}

// The worker of build `build` in a realm of its own, over `place`.
function worker(build, place) {
  const handlers = {};
  const self = {
    addEventListener: (type, handler) => { handlers[type] = handler; },
    registration: { scope: SCOPE },
    skipWaiting: async () => {},
    clients: place.clients,
  };
  const ScopedRequest = class extends Request {
    constructor(input, init) { super(typeof input === "string" ? new URL(input, SCOPE) : input, init); }
  };
  const source = build === "A" ? text : text.replaceAll(digest, digest.replace(/^.{8}/, "bbbbbbbb"));
  vm.runInNewContext(source, { self, caches: place.caches, fetch: fetchFromServer, Request: ScopedRequest, Response,
                               URL, console });
  // One event: its answer, and what it waits for, in the browser's order.
  const dispatch = async (type, properties = {}) => {
    const waits = [];
    let answer = null;
    handlers[type]({ ...properties, waitUntil: (p) => waits.push(p), respondWith: (p) => { answer = p; } });
    const response = await answer;
    await Promise.all(waits);
    return response;
  };
  return {
    install: () => dispatch("install"),
    activate: () => dispatch("activate"),
    // A page's navigation (it becomes client `id`) or its request for a
    // file, as the fetch event hands them (a navigation's mode no script
    // can give a Request).
    async navigate(id) {
      const request = { url: SCOPE, method: "GET", mode: "navigate" };
      return (await dispatch("fetch", { request, resultingClientId: id })).text();
    },
    async get(id, file) {
      const request = { url: new URL(file, SCOPE).href, method: "GET", mode: "cors" };
      return (await dispatch("fetch", { request, clientId: id })).text();
    },
  };
}

// Build A serves page `old`; B is installed and takes over, `old` being a
// client by then or, in the race, not yet; then `old` asks for a file and
// a page opened afterwards does too.
const TAKEOVERS = [
  { what: "a page open as B takes over keeps A's files", clientBefore: true },
  { what: "a page A just served, no client yet as B takes over, keeps A's files", clientBefore: false },
];
for (const c of TAKEOVERS) {
  test(c.what, async () => {
    const place = origin();
    server.build = "A";
    const a = worker("A", place);
    await a.install();
    await a.activate();
    assert.equal(await a.navigate("old"), "A /");
    if (c.clientBefore) place.clients.ids.push("old");

    server.build = "B";
    const b = worker("B", place);
    await b.install();
    await b.activate();
    if (!c.clientBefore) place.clients.ids.push("old");
    assert.equal(await b.get("old", "main.js"), "A /main.js");
    assert.equal(await b.get("old", "quibrax.wasm"), "A /quibrax.wasm");

    assert.equal(await b.navigate("new"), "B /");
    place.clients.ids.push("new");
    assert.equal(await b.get("new", "main.js"), "B /main.js");
    // The other page's navigation tidied: A's cache is still in use.
    assert.equal(await b.get("old", "main.js"), "A /main.js");
  });
}

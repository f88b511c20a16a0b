// Where the page cannot work, the start screen says in one German line
// what to do, instead of a dead button: the site's files opened from
// file:// in a browser that refuses modules there (Chromium; Firefox runs
// them), the page's module not loaded, and plain http from another machine
// (no secure context). Where it works, the button and no such line.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium, firefox, serve, site, version } from "./harness.js";

const FROM_A_FILE = `Als Datei geöffnet läuft nur quibrax-${version}.html, sonst über https oder 127.0.0.1.`;
const NOT_SECURE = `Über http geht es nur auf 127.0.0.1: bitte https oder quibrax-${version}.html nehmen.`;
const NOT_LOADED = "Die Seite kam nicht ganz an: bitte neu laden.";
const siteFile = pathToFileURL(join(site, "index.html")).href;

// A name of another machine, to the browsers' eyes: their resolvers are
// told to find it on this one, where our server is.
const LAN_HOST = "pc-im-buero.lan";

let server, browsers;
before(async () => {
  server = await serve();
  browsers = {
    chromium: await chromium([`--host-resolver-rules=MAP ${LAN_HOST} 127.0.0.1`]),
    firefox: await firefox({ "network.dns.localDomains": LAN_HOST }),
  };
});
after(async () => {
  for (const b of Object.values(browsers ?? {})) await b?.close();
  server?.close();
});

// The start screen as the victim sees it: the line, and the button;
// `missing`, a file of the site the server does not give.
async function startScreen(browser, url, missing) {
  const page = await browser.browser.newPage();
  try {
    if (missing) {
      await page.setRequestInterception(true);
      page.on("request", (r) => (r.url().endsWith(`/${missing}`) ? r.respond({ status: 404, body: "" }) : r.continue()));
    }
    await page.goto(url);
    await page.waitForFunction(() => document.readyState === "complete");
    return await page.evaluate(() => {
      const line = document.getElementById("refusal");
      // The lines it takes as drawn: one box per line of text.
      const drawn = document.createRange();
      drawn.selectNodeContents(line);
      return {
        line: line.hidden ? "" : line.textContent,
        rows: line.hidden ? 0 : drawn.getClientRects().length,
        button: !document.getElementById("pick").hidden,
        secure: isSecureContext,
      };
    });
  } finally {
    await page.close();
  }
}

describe("the start screen, by where the page is opened", () => {
  const cases = [
    { browser: "chromium", where: "the site's files from file://", url: () => siteFile, line: FROM_A_FILE },
    { browser: "firefox", where: "the site's files from file://", url: () => siteFile, line: "" },
    { browser: "chromium", where: "http from another machine", url: () => `http://${LAN_HOST}:${server.port}/`,
      line: NOT_SECURE },
    { browser: "firefox", where: "http from another machine", url: () => `http://${LAN_HOST}:${server.port}/`,
      line: NOT_SECURE },
    { browser: "chromium", where: "the page's module not loaded", url: () => server.url, missing: "main.js",
      line: NOT_LOADED },
    { browser: "firefox", where: "the page's module not loaded", url: () => server.url, missing: "main.js",
      line: NOT_LOADED },
    { browser: "chromium", where: "http on 127.0.0.1", url: () => server.url, line: "" },
    { browser: "firefox", where: "http on 127.0.0.1", url: () => server.url, line: "" },
  ];
  for (const c of cases) {
    test(`${c.browser}, ${c.where}: ${c.line ? "one line, no button" : "the button"}`, async () => {
      const screen = await startScreen(browsers[c.browser], c.url(), c.missing);
      assert.equal(screen.line, c.line);
      assert.equal(screen.button, !c.line);
      if (c.line === NOT_SECURE) assert.equal(screen.secure, false);
      // The line as shown fits the screen's 80 columns, drawn on one line.
      if (c.line) {
        assert.ok([...screen.line].length <= 80, screen.line);
        assert.equal(screen.rows, 1, screen.line);
      }
    });
  }
});

test("the service worker only where it can be: https, or http on this machine", async () => {
  const page = await browsers.chromium.browser.newPage();
  await page.goto(server.url);
  const decisions = await page.evaluate(() => [
    ["https:", "example.org"], ["http:", "127.0.0.1"], ["http:", "localhost"], ["http:", "[::1]"],
    ["http:", "192.168.1.20"], ["file:", ""],
  ].map(([protocol, host]) => quibraxCanKeepOffline(protocol, host, false)).concat(
    quibraxCanKeepOffline("https:", "example.org", true)));
  assert.deepEqual(decisions, [true, true, true, true, false, false, false]);
  await page.close();
});

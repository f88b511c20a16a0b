// The page's figures: the modules' sizes, what the name display and its
// width tables add, the whole page without the font, the site with it,
// the single file, the pacing of the wait in headless Chromium beside a
// naive setTimeout per step, and a run over a folder of 2,000 empty files.
// Usage, after `cmake --build --preset web`: node bench/web_bench.mjs
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { chromium, fillFolder, serve, site, version } from "../tests/web/harness.js";

const root = new URL("..", import.meta.url).pathname;

// The sizes of a wasm file's code and data sections.
function sections(path) {
  const bytes = readFileSync(path);
  let at = 8;
  const sizes = { code: 0, data: 0 };
  const leb = () => {
    let value = 0, shift = 0, b;
    do { b = bytes[at++]; value |= (b & 0x7f) << shift; shift += 7; } while (b & 0x80);
    return value;
  };
  while (at < bytes.length) {
    const id = bytes[at++];
    const size = leb();
    if (id === 10) sizes.code += size;
    if (id === 11) sizes.data += size;
    at += size;
  }
  return sizes;
}

function filesBelow(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesBelow(path) : [path];
  });
}

const plain = statSync(join(site, "quibrax.wasm")).size;
const asyncified = statSync(join(site, "quibrax.async.wasm")).size;
const display = sections(join(root, "build/web/CMakeFiles/quibrax_web.dir/platform/common/display_name.cpp.obj"));
const page = filesBelow(site).filter((f) => !f.includes("/fonts/")).reduce((sum, f) => sum + statSync(f).size, 0);
console.log(`quibrax.wasm ${plain} bytes, quibrax.async.wasm ${asyncified} bytes (limit 8192)`);
console.log(`name display with its width tables, as compiled: ${display.code} bytes of code, ${display.data} of tables`);
console.log(`the whole page without the font: ${page} bytes (limit 32768)`);
// The font's licence text stays beside it but is not what a visit loads.
const withFont = filesBelow(site).filter((f) => !f.endsWith("/LICENSE.txt")).reduce((sum, f) => sum + statSync(f).size, 0);
const single = statSync(process.env.QUIBRAX_SINGLE_FILE || join(root, `build/web/quibrax-${version}.html`)).size;
console.log(`the site with its font, its licence text aside: ${withFont} bytes (limit 49152)`);
console.log(`the single file quibrax-${version}.html: ${single} bytes (limit 65536)`);

const server = await serve();
const browser = await chromium();
const tab = await browser.browser.newPage();
// The site carries the scripts bundled: the pacer's sleep is taken from
// its own module in web/, served beside the site under source/.
await tab.setRequestInterception(true);
tab.on("request", (request) => {
  const path = new URL(request.url()).pathname;
  if (!path.startsWith("/source/")) return request.continue();
  // Only the scripts are there (the module's early fetch of its .wasm finds none).
  const file = join(root, "web", path.slice(8));
  if (!existsSync(file)) return request.respond({ status: 404, body: "" });
  request.respond({ contentType: "text/javascript", body: readFileSync(file) });
});
await tab.goto(server.url);
await tab.waitForFunction(() => window.quibrax);
const steps = 2000;
const ratios = await tab.evaluate(async (steps) => {
  const { sleepUs } = await import("./source/quibrax.js");
  const module = await WebAssembly.compile(await (await fetch("quibrax.wasm")).arrayBuffer());
  const imports = {};
  for (const i of WebAssembly.Module.imports(module)) imports[i.name] = () => 0;
  imports.now_us = () => performance.now() * 1000;
  imports.sleep_us = new WebAssembly.Suspending(sleepUs);
  const { exports } = await WebAssembly.instantiate(module, { quibrax: imports });
  const wait = WebAssembly.promising(exports.wait_ms);
  let start = performance.now();
  for (let i = 0; i < steps; ++i) await wait(1);
  const paced = (performance.now() - start) / steps;
  start = performance.now();
  for (let i = 0; i < steps; ++i) await new Promise((r) => setTimeout(r, 1));
  const naive = (performance.now() - start) / steps;
  return { paced, naive };
}, steps);
console.log(`pacing, ${steps} steps of 1 ms in headless Chromium: paced ${ratios.paced.toFixed(5)}, ` +
            `naive setTimeout per step ${ratios.naive.toFixed(5)} (elapsed / scheduled)`);

// A folder of empty files passes at once: no wait sleeps, and the note's
// copies are saved together at the end.
const files = 2000;
await fillFolder(tab, "empty", Array.from({ length: files }, (_, i) => ({ name: `DATEI${i}.TXT` })));
const run = await tab.evaluate(async () => {
  const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("empty");
  const start = performance.now();
  const status = await window.quibrax.start(folder);
  const note = await (await folder.getFileHandle("LIESMICH.QBX")).getFile();
  return { status, ms: performance.now() - start, note: note.size };
});
console.log(`${files} empty files and the note in headless Chromium: ${(run.ms / 1000).toFixed(2)} s ` +
            `(status ${run.status}, note ${run.note} bytes; limit 4 s)`);
await browser.close();
server.close();

// Loads the run (WebAssembly) and gives it its platform: screen, clock,
// sleep, folder, note. With JSPI the plain module suspends on the page's
// promises; without it the asyncified one does.
import { assetBytes } from "./assets.js";

const hasJspi = typeof WebAssembly.Suspending === "function" && typeof WebAssembly.promising === "function";

const utf8 = new TextDecoder("utf-8");
const encoder = new TextEncoder();

// The run's own texts are in code page 437; of its upper half they hold
// only 0x81, the u-umlaut.
function fromCodePage437(bytes) {
  let text = "";
  for (const b of bytes) text += b === 0x81 ? "\u00fc" : b < 0x80 ? String.fromCharCode(b) : "?";
  return text;
}

// Browsers clamp nested timers to 4 ms: a sleep's last few milliseconds
// are waited by messages, which nobody clamps.
const channel = new MessageChannel();
const wakers = [];
channel.port1.onmessage = () => wakers.shift()?.();
function nextMessage() {
  return new Promise((resolve) => { wakers.push(resolve); channel.port2.postMessage(0); });
}

// A hidden page's timers wake once a second, later once a minute: a sleep
// during which the page was hidden says so, and the pacer makes up its
// lateness instead of counting it as a stop.
let hidings = 0;
document.addEventListener("visibilitychange", () => { if (document.hidden) ++hidings; });

// Gives 1 where the page was hidden at any time during the sleep, else 0.
export async function sleepUs(us) {
  const ms = us / 1000;
  const before = hidings;
  const hidden = document.hidden;
  if (ms > 8) await new Promise((resolve) => setTimeout(resolve, ms - 4));
  else await nextMessage();
  return hidden || document.hidden || hidings !== before ? 1 : 0;
}

async function load(file) {
  return WebAssembly.compile(await assetBytes(file));
}

// The module is fetched as the page loads, with its scripts: a run started
// later, after the site was updated or its cache went, still gets the
// module its scripts were made for. A failure here is tried again by the
// run, and a module that would not run is fetched anew by the next try.
const earlyFile = hasJspi ? "quibrax.wasm" : "quibrax.async.wasm";
let early = load(earlyFile);
early.catch(() => {});

// The two ways to run a module whose imports may hand back a promise (one
// that hands back anything else goes on at once).
function jspiEngine() {
  return {
    file: "quibrax.wasm",
    wrap: (f) => new WebAssembly.Suspending(f),
    run: (exports) => WebAssembly.promising(exports.quibrax_run)(),
  };
}

// Binaryen's asyncify: an import that must wait unwinds the module's stack
// into a buffer; when its promise settles, the export is called again and
// rewinds to where it stopped, and the import hands back the result.
const UNWINDING = 1;
const REWINDING = 2;
function asyncifyEngine() {
  let e = null;
  let pending = null;
  let value;
  return {
    file: "quibrax.async.wasm",
    wrap: (f) => (...args) => {
      if (e.asyncify_get_state() === REWINDING) {
        e.asyncify_stop_rewind();
        return value;
      }
      const result = f(...args);
      if (!(result instanceof Promise)) return result;
      pending = result;
      const data = e.asyncify_stack();
      const words = new Int32Array(e.memory.buffer, data, 2);
      words[0] = data + 8;
      words[1] = data + e.asyncify_stack_size();
      e.asyncify_start_unwind(data);
      return 0;
    },
    async run(exports) {
      e = exports;
      let result = e.quibrax_run();
      while (e.asyncify_get_state() === UNWINDING) {
        e.asyncify_stop_unwind();
        value = await pending;
        e.asyncify_start_rewind(e.asyncify_stack());
        result = e.quibrax_run();
      }
      return result;
    },
  };
}

// An empty name, or characters the browser could not read (lone
// surrogates, U+FFFD), show as "?", as on the other targets.
function readable(name) {
  return name === "" ? "?" : name.replace(/[\uD800-\uDFFF\uFFFD]/gu, "?");
}

// Readies the module for `folder` (folder.js) and `screen` (screen.js) with
// `engine` "jspi", "asyncify" or the best there is; gives the run, which
// gives the exit status. A module that fails to load or link rejects here,
// before anything is shown.
export async function readyQuibrax(folder, screen, engine) {
  const way = (engine ? engine === "jspi" : hasJspi) ? jspiEngine() : asyncifyEngine();
  try {
    return await instantiate(way, folder, screen);
  } catch (e) {
    if (way.file === earlyFile) early = null;
    throw e;
  }
}

async function instantiate(way, folder, screen) {
  const module = await (way.file === earlyFile && early ? early.catch(() => load(way.file)) : load(way.file));
  let exports = null;
  const bytes = (at, length) => new Uint8Array(exports.memory.buffer, at, length);

  // A name as UTF-8, cut at a character to fit `room` with its end.
  const putName = (name, at, room) => {
    let encoded = encoder.encode(readable(name));
    if (encoded.length > room - 1) {
      let end = room - 1;
      while (end > 0 && (encoded[end] & 0xc0) === 0x80) --end;
      encoded = encoded.subarray(0, end);
    }
    bytes(at, encoded.length + 1).set([...encoded, 0]);
  };
  const deliver = (entry, at, room, sizeAt) => {
    if (!entry) return 1;
    putName(entry.name, at, room);
    new DataView(exports.memory.buffer).setBigUint64(sizeAt, BigInt(entry.size), true);
    return 0;
  };

  const services = {
    print_text: (at, length) => screen.print(fromCodePage437(bytes(at, length))),
    print_name: (at, length) => screen.print(utf8.decode(bytes(at, length))),
    place_cursor: (column, line) => screen.placeCursor(column, line),
    now_us: () => performance.now() * 1000,
    // The note's copies so far are saved first: a closed tab keeps them.
    sleep_us: async (us) => { await folder.sleeping(); return sleepUs(us); },
    list_first: async (at, room, sizeAt) => deliver(await folder.listFirst(), at, room, sizeAt),
    list_next: async (at, room, sizeAt) => deliver(await folder.listNext(), at, room, sizeAt),
    note_make: async (at, length) => folder.noteMake(utf8.decode(bytes(at, length))),
    note_write: (note, at, length) => folder.noteWrite(note, bytes(at, length).slice()),
    note_close: () => folder.noteSave(),
  };
  const imports = {};
  for (const [name, f] of Object.entries(services)) imports[name] = way.wrap(f);
  exports = (await WebAssembly.instantiate(module, { quibrax: imports })).exports;
  screen.useWidths(exports.display_width);
  return () => way.run(exports);
}

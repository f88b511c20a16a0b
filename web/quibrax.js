// Loads the run (WebAssembly) and gives it its platform: the screen, the
// clock and sleep, the folder and the note file. With JSPI the plain module
// suspends on the page's promises; without it the asyncified one does.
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

// Browsers clamp nested timers to 4 ms or more: the last few milliseconds
// of a sleep are waited by messages, which nobody clamps.
const channel = new MessageChannel();
const wakers = [];
channel.port1.onmessage = () => wakers.shift()?.();
function nextMessage() {
  return new Promise((resolve) => { wakers.push(resolve); channel.port2.postMessage(0); });
}
export function sleepUs(us) {
  const ms = us / 1000;
  if (ms > 8) return new Promise((resolve) => setTimeout(resolve, ms - 4));
  return nextMessage();
}

async function load(file) {
  const response = await fetch(new URL(file, import.meta.url));
  return WebAssembly.compile(await response.arrayBuffer());
}

// Binaryen's asyncify: an import that must wait unwinds the module's stack
// into a buffer; when its promise settles, the export is called again and
// rewinds to where it stopped, and the import hands back the result.
const UNWINDING = 1;
const REWINDING = 2;
function asyncified(exports) {
  let pending = null;
  let value;
  return {
    call(f, args) {
      if (exports.asyncify_get_state() === REWINDING) {
        exports.asyncify_stop_rewind();
        return value;
      }
      const result = f(...args);
      if (!(result instanceof Promise)) return result;
      pending = result;
      const data = exports.asyncify_stack();
      const words = new Int32Array(exports.memory.buffer, data, 2);
      words[0] = data + 8;
      words[1] = data + exports.asyncify_stack_size();
      exports.asyncify_start_unwind(data);
      return 0;
    },
    async run(entry) {
      let result = entry();
      while (exports.asyncify_get_state() === UNWINDING) {
        exports.asyncify_stop_unwind();
        value = await pending;
        exports.asyncify_start_rewind(exports.asyncify_stack());
        result = entry();
      }
      return result;
    },
  };
}

// The two ways to run a module whose imports may hand back a promise: how
// an import is wrapped, and how the run is started once the module's
// exports are there. An import that hands back anything else goes on at
// once.
function jspiEngine() {
  return {
    file: "quibrax.wasm",
    wrap: (f) => new WebAssembly.Suspending(f),
    run: (exports) => WebAssembly.promising(exports.quibrax_run)(),
  };
}
function asyncifyEngine() {
  let engine = null;
  return {
    file: "quibrax.async.wasm",
    wrap: (f) => (...args) => engine.call(f, args),
    run: (exports) => {
      engine = asyncified(exports);
      return engine.run(exports.quibrax_run);
    },
  };
}

// A name the browser hands over as it can: nothing, or characters it could
// not read (lone surrogates, U+FFFD), shows as "?", as on the other targets.
function readable(name) {
  return name === "" ? "?" : name.replace(/[\uD800-\uDFFF\uFFFD]/gu, "?");
}

// Runs the module with the folder `folder` (folder.js) on the text screen
// `screen` (screen.js). `engine` is "jspi", "asyncify" or undefined: the
// best the browser has. Gives the exit status.
export async function runQuibrax(folder, screen, engine) {
  const way = (engine ? engine === "jspi" : hasJspi) ? jspiEngine() : asyncifyEngine();
  const module = await load(way.file);
  let exports = null;
  const bytes = (at, length) => new Uint8Array(exports.memory.buffer, at, length);

  // Writes a name as UTF-8, cut at a character to fit `room` less its end.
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
    // The copies of the note written since the last sleep are saved before
    // it, so a tab closed mid-run keeps them.
    sleep_us: async (us) => { await folder.noteSave(); await sleepUs(us); },
    list_first: async (at, room, sizeAt) => deliver(await folder.listFirst(), at, room, sizeAt),
    list_next: async (at, room, sizeAt) => deliver(await folder.listNext(), at, room, sizeAt),
    note_make: async (at, length) => folder.noteMake(utf8.decode(bytes(at, length))),
    note_write: (note, at, length) => folder.noteWrite(note, bytes(at, length).slice()),
    note_close: async () => folder.noteSave(),
  };
  const imports = {};
  for (const [name, f] of Object.entries(services)) imports[name] = way.wrap(f);
  exports = (await WebAssembly.instantiate(module, { quibrax: imports })).exports;
  screen.useWidths(exports.display_width);
  return way.run(exports);
}

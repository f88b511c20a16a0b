// Loads the run (WebAssembly) and gives it its platform: the screen, the
// clock and sleep, the folder and the note file. With JSPI the plain module
// suspends on the page's promises; without it the asyncified one does.
import { assetBytes } from "./assets.js";
import { render, screenCharacterWidth, screenPlaceCursor, screenPrint } from "./screen.js";

export const hasJspi = typeof WebAssembly.Suspending === "function" && typeof WebAssembly.promising === "function";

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
  return WebAssembly.compile(await assetBytes(file));
}

// Runs the module with the folder `folder` (folder.js). `engine` is
// "jspi", "asyncify" or undefined: the best the browser has. Gives the
// exit status.
export async function runQuibrax(folder, engine) {
  const jspi = engine ? engine === "jspi" : hasJspi;
  const module = await load(jspi ? "quibrax.wasm" : "quibrax.async.wasm");
  let exports = null;
  const bytes = (at, length) => new Uint8Array(exports.memory.buffer, at, length);

  // Writes a name as UTF-8, cut at a character to fit `room` less its end.
  const putName = (name, at, room) => {
    let encoded = encoder.encode(name);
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

  const suspending = {
    sleep_us: (us) => sleepUs(us),
    list_first: async (at, room, sizeAt) => deliver(await folder.listFirst(), at, room, sizeAt),
    list_next: async (at, room, sizeAt) => deliver(await folder.listNext(), at, room, sizeAt),
    note_make: async (at, length) => folder.noteMake(utf8.decode(bytes(at, length))),
    note_write: async (note, at, length) => folder.noteWrite(note, bytes(at, length).slice()),
    note_close: async (note) => folder.noteClose(note),
  };
  const plain = {
    print_text: (at, length) => screenPrint(fromCodePage437(bytes(at, length))),
    print_name: (at, length) => screenPrint(utf8.decode(bytes(at, length))),
    place_cursor: (column, line) => screenPlaceCursor(column, line),
    now_us: () => performance.now() * 1000,
  };

  let status;
  if (jspi) {
    const imports = { ...plain };
    for (const [name, f] of Object.entries(suspending)) imports[name] = new WebAssembly.Suspending(f);
    exports = (await WebAssembly.instantiate(module, { quibrax: imports })).exports;
    screenCharacterWidth(exports.display_width);
    status = await WebAssembly.promising(exports.quibrax_run)();
  } else {
    const imports = { ...plain };
    for (const [name, f] of Object.entries(suspending)) imports[name] = (...args) => asyncify.call(f, args);
    exports = (await WebAssembly.instantiate(module, { quibrax: imports })).exports;
    asyncify.exports = exports;
    screenCharacterWidth(exports.display_width);
    status = await asyncify.run(exports.quibrax_run);
  }
  render();
  return status;
}

// Binaryen's asyncify: an import that must wait unwinds the module's stack
// into a buffer; when its promise settles, the export is called again and
// rewinds to where it stopped, and the import hands back the result.
const UNWINDING = 1;
const REWINDING = 2;
const asyncify = {
  exports: null,
  pending: null,
  value: undefined,
  call(f, args) {
    const e = this.exports;
    if (e.asyncify_get_state() === REWINDING) {
      e.asyncify_stop_rewind();
      return this.value;
    }
    this.pending = f(...args);
    const data = e.asyncify_stack();
    const words = new Int32Array(e.memory.buffer, data, 2);
    words[0] = data + 8;
    words[1] = data + e.asyncify_stack_size();
    e.asyncify_start_unwind(data);
    return 0;
  },
  async run(entry) {
    const e = this.exports;
    let result = entry();
    while (e.asyncify_get_state() === UNWINDING) {
      e.asyncify_stop_unwind();
      this.value = await this.pending;
      e.asyncify_start_rewind(e.asyncify_stack());
      result = entry();
    }
    return result;
  },
};

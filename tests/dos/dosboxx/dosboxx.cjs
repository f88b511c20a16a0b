// Runs DOSBox-X (the npm package emulators, built for WebAssembly) under
// Node as the DOSBox tests run DOSBox: node dosboxx.cjs DIR SECONDS [SCRIPT]
// with DIR/dosbox.conf. Its files live in memory, so every file under DIR
// (but this runner's own) goes in first, at its place below DIR, which the
// configuration's paths name as ".". The autoexec's "exit" becomes a line
// on the console saying the autoexec is done; then every file comes back to
// DIR, and DOSBox-X ends. Its console output goes to DIR/dosbox.log, and
// the screen it ends on to DIR/screen.png.
//
// SCRIPT, where given, is run line by line meanwhile, for keys typed at
// the emulated PC (it types the line that says it is done, if it needs one):
//   sleep MS
//   type TEXT          the keys of TEXT, as typed on a US keyboard
//   key KEY...         each a key or a chord, as ctrl+c, ctrl+pause, esc
//   mark               from now on, "seen" counts from here
//   seen TEXT MS       until the console output since the mark holds TEXT,
//                      then prints "seen TEXT after N ms"; or fail
// Ends with status 1 on a failed step or where SECONDS pass first.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

// The package's Node entry looks for ImageData, a browser's, for its
// screenshot.
globalThis.ImageData = class {
    constructor(data, width, height) {
        this.data = data;
        this.width = width;
        this.height = height;
    }
};
require("emulators");
const emulators = globalThis.emulators;
emulators.pathPrefix = path.join(__dirname, "node_modules/emulators/dist/");

const [dir, seconds, script] = process.argv.slice(2);
const done = "QUIBRAX-DOSBOX-X-DONE";
let output = "";

function filesBelow(root, rel = "") {
    const found = [];
    for (const entry of fs.readdirSync(path.join(root, rel), { withFileTypes: true })) {
        const name = path.join(rel, entry.name);
        if (entry.isDirectory()) found.push(...filesBelow(root, name));
        else if (entry.isFile() && rel === "" && /^(dosbox\.(conf|log)|dosboxx\.out|screen\.png)$/.test(entry.name));
        else if (entry.isFile()) found.push(name);
    }
    return found;
}

// Where the autoexec ends, a line of the console says so; its files are read
// only then, the emulator paused.
function configuration() {
    const text = fs.readFileSync(path.join(dir, "dosbox.conf"), "latin1").split(path.resolve(dir)).join(".");
    const lines = text.split("\n");
    const exit = lines.map((line) => line.trim().toLowerCase()).lastIndexOf("exit");
    lines[exit] = `echo ${done}`;
    return lines.join("\n");
}

const KEYS = {
    esc: 256, enter: 257, tab: 258, backspace: 259, space: 32, pause: 284,
    ctrl: 341, shift: 340, alt: 342,
    "\\": 92, ".": 46, ",": 44, "-": 45, "/": 47, ":": [340, 59], ";": 59, "=": 61, ">": [340, 46],
};
function keyCodes(key) {
    if (KEYS[key] !== undefined) return [].concat(KEYS[key]);
    if (/^[a-z0-9]$/.test(key)) return [key.toUpperCase().charCodeAt(0)];
    if (/^[A-Z]$/.test(key)) return [KEYS.shift, key.charCodeAt(0)];
    throw new Error(`no such key: ${key}`);
}

// An RGBA picture as PNG: one IDAT, no filter.
function png(width, height, rgba) {
    const zlib = require("node:zlib");
    const chunk = (type, data) => {
        const head = Buffer.alloc(8);
        head.writeUInt32BE(data.length);
        head.write(type, 4, "latin1");
        const crc = Buffer.alloc(4);
        crc.writeUInt32BE(zlib.crc32(Buffer.concat([head.subarray(4), data])));
        return Buffer.concat([head, data, crc]);
    };
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width);
    header.writeUInt32BE(height, 4);
    header.set([8, 6, 0, 0, 0], 8);
    const rows = Buffer.alloc(height * (width * 4 + 1));
    for (let y = 0; y < height; y++) rows.set(rgba.subarray(y * width * 4, (y + 1) * width * 4), y * (width * 4 + 1) + 1);
    return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
                          chunk("IDAT", zlib.deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
    const init = [configuration()];
    for (const file of filesBelow(dir)) {
        init.push({ path: file.split(path.sep).join("/"), contents: new Uint8Array(fs.readFileSync(path.join(dir, file))) });
    }
    const ci = await emulators.dosboxXNode(init);
    let mark = 0;
    ci.events().onStdout((message) => { output += message; if (process.env.DXDEBUG) process.stdout.write(message); });

    async function tree() {
        const names = [];
        const walk = (node, prefix) => {
            for (const child of node.nodes || []) {
                const name = prefix + child.name;
                if (child.nodes) walk(child, name + "/");
                else names.push(name);
            }
        };
        walk(await ci.fsTree(), "");
        return names;
    }
    async function sync() {
        for (const name of await tree()) {
            if (name.startsWith(".jsdos/")) continue;
            const target = path.join(dir, ...name.split("/"));
            fs.mkdirSync(path.dirname(target), { recursive: true });
            fs.writeFileSync(target, await ci.fsReadFile(name));
        }
    }
    async function ended(ms) {
        const until = Date.now() + ms;
        while (!new RegExp(`(^|\n)${done}\r?\n`).test(output)) {
            if (Date.now() > until) return false;
            await sleep(50);
        }
        return true;
    }
    async function press(chord) {
        const codes = chord.split("+").flatMap(keyCodes);
        for (const code of codes) { ci.sendKeyEvent(code, true); await sleep(30); }
        for (const code of codes.reverse()) { ci.sendKeyEvent(code, false); await sleep(30); }
    }

    const steps = script ? fs.readFileSync(script, "utf8").split("\n").filter((line) => line.trim() !== "") : [];
    const run = async () => {
        for (const step of steps) {
            const [verb, ...words] = step.split(" ");
            const rest = step.slice(verb.length + 1);
            if (verb === "sleep") await sleep(Number(words[0]));
            else if (verb === "type") for (const c of rest) await press(c === " " ? "space" : c);
            else if (verb === "key") for (const chord of words) await press(chord);
            else if (verb === "mark") { mark = output.length; marked = Date.now(); }
            else if (verb === "seen") {
                const ms = Number(words[words.length - 1]);
                const text = words.slice(0, -1).join(" ");
                const until = Date.now() + ms;
                while (!output.slice(mark).includes(text)) {
                    if (Date.now() > until) throw new Error(`not seen: ${text}`);
                    await sleep(10);
                }
                console.log(`seen ${text} after ${Date.now() - marked} ms`);
            } else throw new Error(`no such step: ${step}`);
        }
    };
    let marked = Date.now();
    let status = 0;
    const limit = Date.now() + Number(seconds) * 1000;
    try {
        await Promise.race([
            (async () => {
                await run();
                if (!(await ended(limit - Date.now()))) throw new Error("DOSBox-X did not end in time");
            })(),
            sleep(Number(seconds) * 1000).then(() => { throw new Error("DOSBox-X did not end in time"); }),
        ]);
    } catch (error) {
        console.log(`dosboxx: ${error.message}`);
        status = 1;
    }
    ci.pause();
    await sleep(200);
    await sync();
    const screen = await ci.screenshot();
    const rgba = Buffer.from(screen.data.buffer, screen.data.byteOffset, screen.data.byteLength);
    fs.writeFileSync(path.join(dir, "screen.png"), png(screen.width, screen.height, rgba));
    fs.writeFileSync(path.join(dir, "dosbox.log"), output, "latin1");
    process.exit(status);
}

// A crash inside DOSBox-X, its functions named (Node would print the
// whole of the package's one line of script).
function crashed(error) {
    let names = new Map();
    try {
        const symbols = fs.readFileSync(path.join(emulators.pathPrefix, "wdosbox-x.js.symbols"), "utf8");
        names = new Map(symbols.split("\n").map((line) => [line.slice(0, line.indexOf(":")), line.slice(line.indexOf(":") + 1)]));
    } catch {}
    const stack = String(error && error.stack).replace(/wasm-function\[(\d+)\]/g, (all, n) => names.get(n) || all);
    console.log(`dosboxx: DOSBox-X crashed: ${stack.split("\n").slice(0, 8).join("\n")}`);
    fs.writeFileSync(path.join(dir, "dosbox.log"), output, "latin1");
    process.exit(1);
}
process.on("uncaughtException", crashed);
main().catch(crashed);

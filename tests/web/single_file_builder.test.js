// The page's builders on small pages of their own: the site's module
// bundled by esbuild with what it imports, whatever the form of import and
// export; the single file carrying that bundle; and a clear refusal for
// what the bundle could not hold or the file could not carry.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const tools = new URL("../../tools/", import.meta.url).pathname;
const python = process.env.PYTHON || "/usr/bin/python3";
const PAGE = '<html><head><link rel="stylesheet" href="style.css">\n<script type="module" src="main.js"></script>\n' +
             "</head><body>BODY</body></html>\n";

// Writes `files` (name: text) into a new folder; gives its path.
function folderOf(files) {
  const dir = mkdtempSync(join(tmpdir(), "quibrax-builder-"));
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(join(dir, name, ".."), { recursive: true });
    writeFileSync(join(dir, name), text);
  }
  return dir;
}

// Builds the site of a page of `files` with the PC font and a stand-in
// module; gives the builder's exit status, what it said and the bundle.
function buildSite(files) {
  const dir = folderOf({ "index.html": PAGE.replace("BODY", ""), "style.css": "p { color: #aaa; }\n",
                         "sw.js": 'const SITE = "@SITE_DIGEST@", FILES = "@SITE_FILES@", INTEGRITY = "@SITE_INTEGRITY@";\n',
                         "quibrax.wasm": "\0asm", ...files });
  try {
    const run = spawnSync(python, ["-B", join(tools, "web_site.py"), process.env.ESBUILD || "/usr/bin/esbuild", dir,
                                   "/usr/share/fonts/pc/Px_IBM_VGA8.ttf", "/usr/share/doc/fonts-pc/copyright",
                                   join(dir, "site"), join(dir, "quibrax.wasm")], { encoding: "utf8" });
    const bundle = run.status === 0 ? readFileSync(join(dir, "site", "main.js"), "utf8") : null;
    // What the worker is told to keep: each file with the digest of its bytes.
    const worker = run.status === 0 ? readFileSync(join(dir, "site", "sw.js"), "utf8") : "";
    const [files, digests] = [/"(\.\/ [^"]*)"/, /"(sha256-[^"]*)"/].map((p) => worker.match(p)?.[1].split(" "));
    const kept = files?.map((name, i) => {
      const bytes = readFileSync(join(dir, "site", name === "./" ? "index.html" : name));
      return [name, digests[i] === `sha256-${createHash("sha256").update(bytes).digest("base64")}`];
    });
    return { status: run.status, said: run.stderr, bundle, kept };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// What a bundle prints, run by itself as a module.
function output(bundle) {
  const run = spawnSync(process.execPath, ["--input-type=module"], { input: bundle, encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  return run.stdout;
}

// Every form of import and export, a cycle and one name in two modules
// (the old joiner of our own refused them all), and a string that would
// end an inline script, which the bundle must escape.
const MODULES = {
  "main.js": 'import { a } from "./a.js";\nimport { b, B as renamed } from "./lib/b.js";\n' +
             'import * as all from "./lib/b.js";\nimport seven from "./seven.js";\nimport { x } from "./list.js";\n' +
             'function helper() { return "main"; }\nconst tag = "</script>";\n' +
             'console.log(a(), b, renamed, Object.keys(all).sort().join(), seven, x, helper(), tag);\n' +
             'import("./late.js").then((m) => console.log(m.late));\n',
  "a.js": 'import { b } from "./lib/b.js";\nimport { back } from "./cycle.js";\n' +
          'function helper() { return 1; }\nexport function a() { return b + helper() + back(); }\n',
  "cycle.js": 'import { a } from "./a.js";\nexport function back() { return typeof a === "function" ? 10 : 0; }\n',
  "lib/b.js": "export let b = 1;\nexport const B = 2;\nexport class Unused {}\n",
  "seven.js": "export default 7;\n",
  "list.js": "const x = 8;\nexport { x };\n",
  "late.js": 'export const late = "later";\n',
};

test("the site's module: one bundle of everything it imports, minified, runs as the modules did", () => {
  const { status, said, bundle, kept } = buildSite(MODULES);
  assert.equal(status, 0, said);
  // Every file but the worker, the page's address too, each with its digest.
  assert.deepEqual(kept, ["./", "fonts/LICENSE.txt", "fonts/Px_IBM_VGA8.woff2", "icons/icon-192.png", "icons/icon-32.png",
                          "icons/icon-512.png", "index.html", "main.js", "quibrax.wasm", "style.css"].map((n) => [n, true]));
  assert.doesNotMatch(bundle, /\bimport\s*[{*("']|\bfrom\s*["']|\bexport\b/);
  assert.equal(bundle.match(/class/g).length, 1, bundle);
  assert.ok(bundle.split("\n").length <= 2, bundle);
  assert.equal(output(bundle), "12 1 2 B,Unused,b 7 8 main </script>\nlater\n");
  const { status: carried, page } = build({ "main.js": bundle });
  assert.equal(carried, 0);
  assert.ok(page.includes(`<script type="module">\n${bundle}</script>`));
});

const refusedBundles = [
  ["a module that is not there", { "main.js": 'import { x } from "./gone.js";\nconsole.log(x);\n' }, /gone\.js/],
  ["a name not exported", { "main.js": 'import { y } from "./a.js";\nconsole.log(y);\n',
                            "a.js": "export const x = 1;\nconst y = 2;\n" }, /No matching export/],
];
for (const [what, files, why] of refusedBundles) {
  test(`the site refused: ${what}`, () => {
    const { status, said } = buildSite(files);
    assert.notEqual(status, 0);
    assert.match(said, /esbuild refused main\.js/);
    assert.match(said, why);
  });
}

// Builds the single file of a site of `files` (name: text); gives the
// builder's exit status, what it said and the file.
function build(files) {
  const dir = mkdtempSync(join(tmpdir(), "quibrax-builder-"));
  try {
    const all = { "index.html": PAGE.replace("BODY", ""), "style.css": "p { color: #aaa; }\n", ...files };
    for (const [name, text] of Object.entries(all)) {
      mkdirSync(join(dir, name, ".."), { recursive: true });
      writeFileSync(join(dir, name), text);
    }
    const out = join(dir, "single.html");
    const run = spawnSync(python, [join(tools, "web_single_file.py"), dir, out], { encoding: "utf8" });
    return { status: run.status, said: run.stderr, page: run.status === 0 ? readFileSync(out, "utf8") : null };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test("the single file: the bundle, the style and the modules carried inside", () => {
  const { status, page } = build({ "main.js": 'console.log("</p>");\n', "quibrax.wasm": "\0asm" });
  assert.equal(status, 0);
  assert.match(page, /<script type="module">\nconsole.log\("<\/p>"\);\n<\/script>/);
  assert.match(page, /<style>\np \{ color: #aaa; \}\n<\/style>/);
  assert.match(page, /<script type="application\/octet-stream" id="asset:quibrax.wasm">AGFzbQ==<\/script>/);
});

test("the single file: the style's url()s as data: URLs, quoted or not; one in a comment or a string left alone", () => {
  const css = "@font-face{src:url(f.woff2) format(\"woff2\")}\n/* url(gone.png) */\nq::before{content:\"url(gone.png)\"}\n" +
              "b{background:url( 'i.png' )}\ni{background:url(data:,x)}\n";
  const { status, said, page } = build({ "main.js": "", "style.css": css, "f.woff2": "wOF2", "i.png": "PNG" });
  assert.equal(status, 0, said);
  assert.ok(page.includes('<style>\n@font-face{src:url("data:font/woff2;base64,d09GMg==") format("woff2")}\n' +
                          '/* url(gone.png) */\nq::before{content:"url(gone.png)"}\nb{background:url("data:image/png;base64,UE5H")}\n' +
                          "i{background:url(data:,x)}\n</style>"), page);
});

// A module the site's builder did not bundle has nothing to import from.
const refused = [
  ["a module that still imports", { "main.js": 'import { a } from "./a.js";\n', "a.js": "export const a = 1;\n" },
   /still imports/],
  ["a namespace import", { "main.js": 'import*as a from"./a.js";\n', "a.js": "export const x = 1;\n" },
   /still imports/],
  ["a dynamic import", { "main.js": 'const m=import("./a.js");\n' }, /still imports/],
  ["a file it cannot carry", { "main.js": "", "index.html": PAGE.replace("BODY", '<img src="bild.gif">') },
   /still refers to bild.gif/],
  ["a link to a file of the site", { "main.js": "", "index.html": PAGE.replace("BODY", '<a href="hilfe.html">Hilfe</a>') },
   /still refers to hilfe.html/],
  ["a style sheet it does not know", {
    "main.js": "", "index.html": PAGE.replace("</head>", '<link rel="alternate stylesheet" href="alt.css">\n</head>') },
   /still refers to alt.css/],
  ["text that ends the inline script", { "main.js": 'const s = "</script>";\n' }, /end an inline script/],
];
for (const [what, files, why] of refused) {
  test(`the single file refused: ${what}`, () => {
    const { status, said } = build(files);
    assert.notEqual(status, 0);
    assert.match(said, why);
  });
}

// Text that the HTML parser would take for the end of an inline script
// ("</script" in any case), or that can hide that end ("<!--"), wherever
// it stands: the builder refuses it, or its page keeps every script whole,
// each one's last statement still inside it. Modules that import are
// bundled by the site's builder first, as the page's build does.
const CLASSIC = PAGE.replace('<script type="module"', '<script src="classic.js" defer></script>\n<script type="module"');
const derailing = [
  ['"</SCRIPT" in capitals, in an imported module', {
    "main.js": 'import { a } from "./a.js";\nconsole.log(a);\nconsole.log("end of main");\n',
    "a.js": 'export const a = "</SCRIPT >";\nconsole.log("end of a");\n',
  }, "bundled"],
  ['"</Script" in mixed case, in the module itself', { "main.js": 'console.log("</Script>");\nconsole.log("end of main");\n' }],
  ['"<!--", which can hide the end', { "main.js": 'console.log("<!--<script>");\nconsole.log("end of main");\n' }],
  ['"</script" in a classic script', { "index.html": CLASSIC.replace("BODY", ""), "main.js": 'console.log("end of main");\n',
                                       "classic.js": 'console.log("</script>");\nconsole.log("end of classic");\n' }],
];

// The page's inline scripts as the HTML parser splits them: each from its
// opening tag to the first "</script" in any case.
function scriptTexts(page) {
  const texts = [];
  const opening = /<script\b[^>]*>/gi;
  for (let m; (m = opening.exec(page));) {
    const start = m.index + m[0].length;
    const length = page.slice(start).search(/<\/script/i);
    texts.push(page.slice(start, length < 0 ? page.length : start + length));
    opening.lastIndex = start + Math.max(length, 0);
  }
  return texts;
}

for (const [what, files, bundled] of derailing) {
  test(`no inline script cut short: ${what}`, () => {
    let carried = files;
    if (bundled) {
      const site = buildSite(files);
      assert.equal(site.status, 0, site.said);
      carried = { "main.js": site.bundle };
    }
    const { status, said, page } = build(carried);
    if (status !== 0) {
      assert.match(said, /end an inline script/);
      return;
    }
    const texts = scriptTexts(page);
    for (const end of Object.values(files).join("").match(/end of \w+/g)) {
      const text = texts.find((t) => t.includes(end));
      assert.ok(text, `${end}: in no script`);
      assert.doesNotMatch(text.slice(0, text.indexOf(end)), /<!--/, `${end}: its script's end may be hidden`);
    }
  });
}

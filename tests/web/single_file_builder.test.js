// The single file's builder on small sites of its own: the modules joined
// in the order their imports need, and a clear refusal for what joining
// would break or what the file could not carry.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const builder = new URL("../../tools/web_single_file.py", import.meta.url).pathname;
const PAGE = '<html><head><link rel="stylesheet" href="style.css">\n<script type="module" src="main.js"></script>\n' +
             "</head><body>BODY</body></html>\n";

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
    const run = spawnSync(process.env.PYTHON || "/usr/bin/python3", [builder, dir, out], { encoding: "utf8" });
    return { status: run.status, said: run.stderr, page: run.status === 0 ? readFileSync(out, "utf8") : null };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test("the modules joined after what each imports, without import or export", () => {
  const { status, page } = build({
    "main.js": 'import { a } from "./a.js";\nimport { b, B } from "./lib/b.js";\nconsole.log(a(), b, B);\n',
    "a.js": 'import { b } from "./lib/b.js";\nexport function a() { return b + 1; }\n',
    "lib/b.js": "export let b = 1;\nexport const B = 2;\nexport class Unused {}\n",
    "quibrax.wasm": "\0asm",
  });
  assert.equal(status, 0);
  const script = page.slice(page.indexOf('<script type="module">'), page.indexOf("</script>"));
  const at = (text) => script.indexOf(text);
  assert.ok(at("let b = 1") > 0 && at("let b = 1") < at("function a()") && at("function a()") < at("console.log"), script);
  assert.doesNotMatch(script, /\bimport\b|\bexport\b/);
  assert.equal(script.match(/let b = 1/g).length, 1);
  assert.match(page, /<style>\np \{ color: #aaa; \}\n<\/style>/);
  assert.match(page, /<script type="application\/octet-stream" id="asset:quibrax.wasm">AGFzbQ==<\/script>/);
});

const refused = [
  ["a default export", { "main.js": "export default 1;\n" }, /other than the plain named ones/],
  ["a namespace import", { "main.js": 'import * as a from "./a.js";\n', "a.js": "export const x = 1;\n" },
   /other than the plain named ones/],
  ["a dynamic import", { "main.js": 'const m = import("./a.js");\n' }, /other than the plain named ones/],
  ["an export list", { "main.js": "const x = 1;\nexport { x };\n" }, /other than the plain named ones/],
  ["a renamed import", { "main.js": 'import { x as y } from "./a.js";\n', "a.js": "export const x = 1;\n" },
   /imports x as y/],
  ["a name not exported", { "main.js": 'import { y } from "./a.js";\n', "a.js": "export const x = 1;\nconst y = 2;\n" },
   /imports y/],
  ["one name in two modules", { "main.js": 'import { x } from "./a.js";\nfunction helper() {}\n',
                                "a.js": "export const x = 1;\nfunction helper() {}\n" }, /helper is declared in both/],
  ["an import cycle", { "main.js": 'import { x } from "./a.js";\nexport const y = 1;\n',
                        "a.js": 'import { y } from "./main.js";\nexport const x = 1;\n' }, /cycle/],
  ["a module that is not there", { "main.js": 'import { x } from "./gone.js";\n' }, /not in the site/],
  ["a file it cannot carry", { "main.js": "", "index.html": PAGE.replace("BODY", '<img src="bild.gif">') },
   /still refers to bild.gif/],
  ["text that ends the inline script", { "main.js": 'const s = "</script>";\n' }, /end an inline script/],
];
for (const [what, files, why] of refused) {
  test(`refused: ${what}`, () => {
    const { status, said } = build(files);
    assert.notEqual(status, 0);
    assert.match(said, why);
  });
}

// Text that the HTML parser would take for the end of an inline script
// ("</script" in any case), or that can hide that end ("<!--"), wherever
// it stands: the builder refuses it, or its page keeps every script whole,
// each one's last statement still inside it.
const CLASSIC = PAGE.replace('<script type="module"', '<script src="classic.js" defer></script>\n<script type="module"');
const derailing = [
  ['"</SCRIPT" in capitals, in an imported module', {
    "main.js": 'import { a } from "./a.js";\nconsole.log(a);\nconsole.log("end of main");\n',
    "a.js": 'export const a = "</SCRIPT >";\nconsole.log("end of a");\n',
  }],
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

for (const [what, files] of derailing) {
  test(`no inline script cut short: ${what}`, () => {
    const { status, said, page } = build(files);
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

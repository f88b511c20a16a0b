// What a visit loads and what a mail carries stay small: the site with its
// font (the font's licence text aside, which no visit asks for) within
// 48 KiB, the single file within 64 KiB.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { site, version } from "./harness.js";

const here = new URL(".", import.meta.url).pathname;
const single = resolve(process.env.QUIBRAX_SINGLE_FILE || join(here, `../../build/web/quibrax-${version}.html`));

function filesBelow(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesBelow(path) : [path];
  });
}

test("the site with its font: at most 48 KiB", () => {
  const files = filesBelow(site).filter((f) => f !== join(site, "fonts", "LICENSE.txt"));
  assert.ok(files.some((f) => f.endsWith(".woff2")), "no font in the site");
  const bytes = files.reduce((sum, f) => sum + statSync(f).size, 0);
  console.log(`the site with its font: ${bytes} bytes`);
  assert.ok(bytes <= 48 * 1024, `${bytes} bytes`);
});

test(`the single file quibrax-${version}.html: at most 64 KiB`, () => {
  const bytes = statSync(single).size;
  console.log(`the single file: ${bytes} bytes`);
  assert.ok(bytes <= 64 * 1024, `${bytes} bytes`);
});

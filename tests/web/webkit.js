// WebKit, the engine of Safari, as Debian has it: WebKitGTK's MiniBrowser
// driven by WebKitWebDriver (W3C WebDriver) on an X display of our own
// (Xvfb). A small client over fetch gives the few calls of a puppeteer page
// that the suites use, so that a suite runs the same steps in every engine.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { freePort, onPath, startXvfb, until } from "./harness.js";

// Debian's, in the machine's multiarch directory.
const MULTIARCH = process.arch === "arm64" ? "aarch64-linux-gnu" : "x86_64-linux-gnu";
export const MINIBROWSER = process.env.MINIBROWSER || `/usr/lib/${MULTIARCH}/webkit2gtk-4.1/MiniBrowser`;
export const WEBDRIVER = process.env.WEBKITWEBDRIVER || "/usr/bin/WebKitWebDriver";

// Why WebKit cannot run here, or false.
export function webkitMissing() {
  const missing = ["Xvfb", "xauth"].filter((p) => !onPath(p));
  if (!existsSync(MINIBROWSER) || !existsSync(WEBDRIVER)) missing.push("MiniBrowser, WebKitWebDriver");
  return missing.length ? `cannot run here: ${missing.join(", ")} missing (Debian: xvfb xauth webkit2gtk-driver)` : false;
}

// WebKitWebDriver on a free port, with `env`; gives { url, close }.
export async function startWebDriver(env, log = []) {
  const port = await freePort();
  // A session bus of its own, in the driver's process group: without one,
  // GTK launches a bus (and WebKit a document portal on it) that outlive
  // the browser.
  const command = onPath("dbus-run-session") ? ["dbus-run-session", "--", WEBDRIVER] : [WEBDRIVER];
  const child = spawn(command[0], [...command.slice(1), `--port=${port}`],
                      { env: { ...process.env, ...env }, detached: true, stdio: ["ignore", "pipe", "pipe"] });
  for (const stream of [child.stdout, child.stderr]) stream.on("data", (chunk) => log.push(chunk.toString()));
  const url = `http://127.0.0.1:${port}`;
  await until(() => fetch(`${url}/status`).then((r) => r.ok, () => false), 10_000);
  return { url, close: () => { try { process.kill(-child.pid, "SIGKILL"); } catch { /* gone */ } } };
}

const KEYS = { Enter: "\uE007" };  // WebDriver's codes for named keys

// A WebDriver session's page with the puppeteer calls the suites use.
export class WebDriverPage {
  constructor(driver, session) {
    this.base = `${driver}/session/${session}`;
  }

  async command(method, path, body) {
    const response = await fetch(`${this.base}${path}`, {
      method, headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${path}: ${value?.error}: ${value?.message}`);
    return value;
  }

  goto(url) { return this.command("POST", "/url", { url }); }
  reload() { return this.command("POST", "/refresh", {}); }

  // `fn` run in the page with `args` (JSON); its promise awaited.
  async evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn}).apply(null, ${JSON.stringify(args)}))
        .then((value) => done({ value }), (e) => done({ error: String(e && e.stack || e) }));`;
    const result = await this.command("POST", "/execute/async", { script, args: [] });
    if (result && "error" in result) throw new Error(`in the page: ${result.error}`);
    return result?.value;
  }

  $eval(selector, fn) {
    return this.evaluate(`(selector) => (${fn})(document.querySelector(selector))`, selector);
  }

  async waitForFunction(fn, { timeout = 30000, polling = 100 } = {}) {
    const value = await until(() => this.evaluate(fn), timeout, polling);
    if (!value) throw new Error(`waited ${timeout} ms for ${fn}`);
    return value;
  }

  async waitForSelector(selector, options) {
    await this.waitForFunction(`() => !!document.querySelector(${JSON.stringify(selector)})`, options);
  }

  // The element, with a file input's one call: files handed to it as its
  // dialog would.
  async $(selector) {
    const element = await this.command("POST", "/element", { using: "css selector", value: selector });
    const id = Object.values(element)[0];
    return { uploadFile: (...paths) => this.command("POST", `/element/${id}/value`, { text: paths.join("\n") }) };
  }

  // A click on the element, as WebDriver gives one: a user's gesture.
  async click(selector) {
    const element = await this.command("POST", "/element", { using: "css selector", value: selector });
    await this.command("POST", `/element/${Object.values(element)[0]}/click`, {});
  }

  get keyboard() {
    return {
      press: (key) => this.command("POST", "/actions", {
        actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: KEYS[key] ?? key },
                                                            { type: "keyUp", value: KEYS[key] ?? key }] }],
      }),
    };
  }

  // What the page fetched besides itself, as its own timing saw it.
  requests() {
    return this.evaluate(() => performance.getEntriesByType("resource").map((e) => e.name));
  }
}

// The document portal's file system, mounted under the home's cache: a
// portal killed with its driver leaves it mounted, and the folder cannot go.
function unmountUnder(...dirs) {
  const mounts = readFileSync("/proc/self/mounts", "utf8").split("\n").map((line) => line.split(" ")[1])
    .filter(Boolean).map((path) => path.replace(/\\([0-7]{3})/g, (_, octal) => String.fromCharCode(parseInt(octal, 8))));
  for (const mount of mounts.reverse()) {
    if (dirs.some((dir) => mount === dir || mount.startsWith(`${dir}/`))) spawnSync("fusermount", ["-u", "-z", mount]);
  }
}

// MiniBrowser under WebKitWebDriver on a display of its own, with `home`
// as its home (where it keeps its data and saves downloads), or a scratch
// one: never the user's. Gives { page, close }.
export async function webkit({ home } = {}) {
  const dir = mkdtempSync(join(tmpdir(), "quibrax-webkit-"));
  const x = await startXvfb(dir);
  const log = [];
  if (!home) mkdirSync(home = join(dir, "home"));
  const env = { ...x.env, LANG: "C.UTF-8", HOME: home, XDG_CONFIG_HOME: join(home, ".config"),
                XDG_DATA_HOME: join(home, ".local/share"), XDG_CACHE_HOME: join(home, ".cache") };
  const driver = await startWebDriver(env, log);
  const close = async (session) => {
    if (session) await fetch(`${driver.url}/session/${session}`, { method: "DELETE" }).catch(() => {});
    driver.close();
    x.close();
    unmountUnder(dir, home);
    rmSync(dir, { recursive: true, force: true });
  };
  const response = await fetch(`${driver.url}/session`, {
    method: "POST", headers: { "content-type": "application/json" },
    body: JSON.stringify({ capabilities: { alwaysMatch: {
      browserName: "MiniBrowser",
      "webkitgtk:browserOptions": { binary: MINIBROWSER, args: ["--automation"] },
    } } }),
  });
  const { value } = await response.json();
  if (!response.ok) {
    await close();
    throw new Error(`WebKitWebDriver: ${value?.message} ${log.join("").slice(-2000)}`);
  }
  const page = new WebDriverPage(driver.url, value.sessionId);
  return { page, close: () => close(value.sessionId) };
}

// A desktop of our own for the headful tests: a display (Xvfb) with, where
// asked, a window manager (openbox), a normal user to run the browser as
// (browsers refuse root, and a user's files are a user's), xdotool to be
// the user's hands, and every process group started on it ended after.
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, chownSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { onPath, startXvfb, until } from "./harness.js";

export const USER = "quibraxtest";
export const WIDTH = 1280;
export const HEIGHT = 1024;
export const root = process.getuid() === 0;


// Why the desktop cannot be had here, or false: `programs` beside its own
// are needed, `also` names what else is missing, `debian` the packages.
// Run as a script (as CTest does), a skip is told by its exit status.
export function desktopMissing(programs, also, debian) {
  const missing = ["Xvfb", "xauth", "xdotool", ...programs, ...(root ? ["runuser", "useradd"] : [])]
    .filter((p) => !onPath(p));
  missing.push(...also);
  if (!missing.length) return false;
  process.exitCode = 77;
  return `cannot run here: ${missing.join(", ")} missing (Debian: ${debian})`;
}

// The desktop once started: its scratch folder, the user's ids, the display.
export const desk = { work: null, uid: null, gid: null, x: null };
const started = [];  // the process groups started on it

// As root, a normal user of our own (made once, maybe by another test at
// the same time); else the user we are.
function testUser() {
  if (!root) return { uid: process.getuid(), gid: process.getgid() };
  const id = (flag) => Number(execFileSync("id", [flag, USER]).toString());
  try {
    return { uid: id("-u"), gid: id("-g") };
  } catch {
    try {
      execFileSync("useradd", ["--create-home", "--shell", "/usr/sbin/nologin", USER], { stdio: "ignore" });
    } catch {
      // made meanwhile
    }
    return { uid: id("-u"), gid: id("-g") };
  }
}

export function owned(path) {
  if (root) chownSync(path, desk.uid, desk.gid);
  return path;
}
export function ownedDirectory(path) {
  mkdirSync(path);
  return owned(path);
}
// A fresh folder in the scratch folder, the user's, that others may enter
// (the browser's sandbox may run as another id).
export function userHome(name) {
  const home = owned(mkdtempSync(join(desk.work, `${name}-`)));
  chmodSync(home, 0o755);
  return home;
}

const xEnv = () => ({ ...process.env, ...desk.x.env });
export function xdotool(...args) {
  return execFileSync("xdotool", args, { env: xEnv() }).toString().trim();
}

// `command` in a process group of its own, its errors kept in `log`.
export function spawnGroup(command, env, log) {
  const child = spawn(command[0], command.slice(1), { env, stdio: ["ignore", "ignore", "pipe"], detached: true });
  started.push(child);
  child.stderr.on("data", (chunk) => log.push(chunk.toString()));
  return child;
}

// Starts `program` as the test user on our display, with `home` as its
// home (the dialogs open there); `env` more of its environment.
export function startAsUser(program, args, home, log, env = []) {
  const display = Object.entries(desk.x.env).map(([name, value]) => `${name}=${value}`);
  const command = ["env", `HOME=${home}`, ...display, "LANG=C.UTF-8", `XDG_CONFIG_HOME=${home}/.config`,
                   `XDG_CACHE_HOME=${home}/.cache`, ...env, program, ...args];
  return spawnGroup(root ? ["runuser", "-u", USER, "--", ...command] : command, process.env, log);
}

// Openbox on our display, once it has said it manages the screen.
async function startWindowManager() {
  const log = [];
  spawnGroup(["openbox"], xEnv(), log);
  const managed = () => {
    try {
      return /window id/.test(execFileSync("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env: xEnv() }).toString());
    } catch {
      return false;  // not yet
    }
  };
  if (!await until(managed, 10_000)) throw new Error(`openbox did not start: ${log.join("").slice(-2000)}`);
}

// The desktop, in a scratch folder named after `name`; the display's
// cookie readable by the test user.
export async function startDesktop(name, { windowManager = false } = {}) {
  desk.work = mkdtempSync(join(tmpdir(), `${name}-`));
  chmodSync(desk.work, 0o755);
  Object.assign(desk, testUser());
  desk.x = await startXvfb(desk.work, { width: WIDTH, height: HEIGHT });
  owned(desk.x.xauthority);
  if (windowManager) await startWindowManager();
}

// Asked to end first: Xvfb then takes away its lock and socket, which one
// killed outright leaves, and its display number stays taken for good.
function signal(child, name) {
  try {
    process.kill(-child.pid, name);
  } catch {
    // already gone
  }
}
export async function stopDesktop() {
  for (const child of started.reverse()) signal(child, "SIGTERM");
  await until(() => started.every((child) => child.exitCode !== null || child.signalCode !== null), 5000);
  for (const child of started) signal(child, "SIGKILL");
  desk.x?.close();
  if (desk.work) rmSync(desk.work, { recursive: true, force: true });
}

// The visible windows' ids, and the one that is new since `before`.
export function windows() {
  try {
    return xdotool("search", "--onlyvisible", "--name", ".").split("\n").filter(Boolean);
  } catch {
    return [];
  }
}
export async function newWindow(before, what) {
  const found = await until(() => windows().find((w) => !before.includes(w)), 10_000);
  if (!found) throw new Error(`${what} did not open`);
  return found;
}
export function geometry(window) {
  const shell = xdotool("getwindowgeometry", "--shell", window);
  return Object.fromEntries(shell.split("\n").map((l) => l.split("=")).map(([k, v]) => [k, Number(v)]));
}

// In a GTK file dialog: a click on the first entry of its list (`clicks`
// of them), and the button at its bottom right (Open, Upload), after which
// the dialog must close.
export function clickFirstEntry(dialog, clicks = 1) {
  xdotool("mousemove", "--window", dialog, "208", "83", "click", "--repeat", String(clicks), "--delay", "80", "1");
}
export async function pressDialogButton(dialog, what = "the dialog") {
  const { WIDTH: w, HEIGHT: h } = geometry(dialog);
  xdotool("mousemove", "--window", dialog, String(w - 50), String(h - 24), "click", "1");
  if (!await until(() => !windows().includes(dialog), 10_000)) throw new Error(`${what} did not close`);
}

// The page's `state()` once full screen has settled over the display with
// no browser chrome; as it is after 3 s if it never does.
export async function settled(state) {
  const now = async () => {
    const s = await state();
    return s.fullScreen && s.covered && s.chrome === "none" && s;
  };
  return (await until(now, 3000)) || state();
}

// The folder's names listed on the screen's `lines`.
export function listedNames(lines) {
  return lines.map((l) => l.slice(0, 19).trim()).filter((n) => ["ANGEBOT.XLS", "notizen.txt", "LIESMICH.QBX"].includes(n));
}

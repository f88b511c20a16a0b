// The page: a start screen with one button; after the folder is picked,
// full screen, a wake lock for the hour, and the run on the PC screen.
import { inputFolder, pickedFolder } from "./folder.js";
import { runQuibrax } from "./quibrax.js";
import { render, screenLines, screenStart } from "./screen.js";

const screen = document.getElementById("screen");
const startScreen = document.getElementById("start");
const pick = document.getElementById("pick");
const input = document.getElementById("folder-input");

function fit() {
  const scale = Math.min(innerWidth / 640, innerHeight / 400);
  document.documentElement.style.setProperty("--scale", String(Math.max(scale, 0.25)));
}
addEventListener("resize", fit);
fit();

// The victim's screen must not blank during the hour.
let wakeLock = null;
async function keepAwake() {
  try {
    wakeLock = await navigator.wakeLock?.request("screen");
  } catch {
    wakeLock = null;
  }
}
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "visible" && running) keepAwake();
});

let running = false;

// Runs on `source`: a FileSystemDirectoryHandle or the files of a folder
// input. Gives the exit status.
async function start(source, engine) {
  if (running) return null;
  running = true;
  document.body.classList.add("running");
  startScreen.hidden = true;
  screen.hidden = false;
  screenStart(screen);
  const picked = typeof FileSystemHandle !== "undefined" && source instanceof FileSystemHandle;
  const folder = picked ? pickedFolder(source) : inputFolder(source);
  keepAwake();
  const status = await runQuibrax(folder, engine);
  render();
  folder.download?.();
  return status;
}

function fullScreen() {
  document.documentElement.requestFullscreen?.().catch(() => {});
}

pick.addEventListener("click", async () => {
  if (typeof window.showDirectoryPicker === "function") {
    let directory;
    try {
      directory = await window.showDirectoryPicker({ mode: "readwrite" });
    } catch {
      return;  // the picker was cancelled
    }
    fullScreen();
    start(directory);
  } else {
    input.click();
  }
});
input.addEventListener("change", () => {
  if (input.files.length === 0) return;
  fullScreen();
  start(input.files);
});

// How the tests come in: they hand over a folder of the origin private
// file system, or files, as the picker or the input would; and they read
// the screen. `engine` forces "jspi" or "asyncify".
window.quibrax = { start, screenLines };

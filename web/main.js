// The page: a start screen with one button; after the folder is picked,
// full screen, a wake lock for the hour, and the run on the PC screen.
import { inputFolder, pickedFolder } from "./folder.js";
import { runQuibrax } from "./quibrax.js";
import { textScreen } from "./screen.js";

const startScreen = document.getElementById("start");
const pick = document.getElementById("pick");
const input = document.getElementById("folder-input");
const go = document.getElementById("go");
const pcScreen = textScreen(document.getElementById("screen"));
let running = false;
let wakeLock = null;

function fit() {
  const scale = Math.min(innerWidth / 640, innerHeight / 400);
  document.documentElement.style.setProperty("--scale", String(Math.max(scale, 0.25)));
}
addEventListener("resize", fit);
fit();

// The victim's screen must not blank during the hour.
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

// Whether the page is full screen now, or cannot be: a browser without
// full screen just runs.
async function fullScreen() {
  if (document.fullscreenElement || !document.documentElement.requestFullscreen) return true;
  try {
    await document.documentElement.requestFullscreen();
    return true;
  } catch {
    return false;
  }
}

// The note of a folder input waits for the victim's first key or click
// after the end: the browser's download panel then comes as an answer to
// it, not by itself over the closing text.
function offerAtFirstTouch(download) {
  const offer = () => {
    removeEventListener("keydown", offer, true);
    removeEventListener("pointerdown", offer, true);
    download();
  };
  addEventListener("keydown", offer, true);
  addEventListener("pointerdown", offer, true);
}

// Runs on `source`: a FileSystemDirectoryHandle or the files of a folder
// input. Gives the exit status.
async function start(source, engine) {
  if (running) return null;
  running = true;
  document.body.classList.add("running");
  startScreen.hidden = true;
  document.getElementById("screen").hidden = false;
  const picked = typeof FileSystemHandle !== "undefined" && source instanceof FileSystemHandle;
  const folder = picked ? pickedFolder(source) : inputFolder(source);
  keepAwake();
  const status = await runQuibrax(folder, pcScreen, engine);
  pcScreen.render();
  if (folder.download) offerAtFirstTouch(folder.download);
  return status;
}

// With the picker the page stays in the click's gesture through the
// picker and the browser's question, and asks for full screen after them.
// A folder input's answer comes as an event that need not count as a
// gesture, and full screen cannot be asked for on the click before the
// dialog (Firefox then opens no dialog): where the browser refuses it on
// the answer, a second button takes the victim's click.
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
input.addEventListener("change", async () => {
  const files = [...input.files];
  if (files.length === 0) return;
  if (await fullScreen()) {
    start(files);
    return;
  }
  pick.hidden = true;
  go.hidden = false;
  go.focus();
  go.addEventListener("click", async () => {
    await fullScreen();
    start(files);
  }, { once: true });
});

// How the tests come in: they hand over a folder of the origin private
// file system, or files, as the picker or the input would; and they read
// the screen. `engine` forces "jspi" or "asyncify".
window.quibrax = { start, screenLines: () => pcScreen.lines() };

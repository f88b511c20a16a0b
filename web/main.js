// The page: a start screen with one button; after the folder is picked,
// full screen, a wake lock for the hour, and the run on the PC screen.
import { inputFolder, pickedFolder } from "./folder.js";
import { runQuibrax } from "./quibrax.js";
import { textScreen } from "./screen.js";

const startScreen = document.getElementById("start");
const pick = document.getElementById("pick");
const input = document.getElementById("folder-input");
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

function fullScreen() {
  if (document.fullscreenElement) return;
  document.documentElement.requestFullscreen?.().catch(() => {});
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
// A folder input's answer comes as an event that is no gesture (Firefox
// refuses full screen there): full screen is asked for on the click, before
// its dialog opens, and left again if the dialog is cancelled.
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
    fullScreen();
    input.click();
  }
});
input.addEventListener("cancel", () => {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
});
input.addEventListener("change", () => {
  if (input.files.length === 0) return;
  fullScreen();
  start(input.files);
});

// How the tests come in: they hand over a folder of the origin private
// file system, or files, as the picker or the input would; and they read
// the screen. `engine` forces "jspi" or "asyncify".
window.quibrax = { start, screenLines: () => pcScreen.lines() };

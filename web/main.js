// The page: a start screen with a button; once the folder is picked, full
// screen, a wake lock for the hour, and the run on the PC screen.
import { inputFolder, pickedFolder } from "./folder.js";
import { readyQuibrax } from "./quibrax.js";
import { textScreen } from "./screen.js";

const startScreen = document.getElementById("start");
const pick = document.getElementById("pick");
const input = document.getElementById("folder-input");
const go = document.getElementById("go");
const failure = document.getElementById("failure");
const screenElement = document.getElementById("screen");
const pcScreen = textScreen(screenElement);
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

// Full screen as the browser offers it: unprefixed, or prefixed only (Safari
// on an older iPad, whose call answers by event, not promise); none where
// the browser has none for pages (Safari on an iPhone) or turns it off.
function fullScreenRequest() {
  const root = document.documentElement;
  if ((document.fullscreenEnabled ?? document.webkitFullscreenEnabled) === false) return null;
  if (root.requestFullscreen) return () => root.requestFullscreen();
  if (!root.webkitRequestFullscreen) return null;
  return () => new Promise((resolve, reject) => {
    document.addEventListener("webkitfullscreenchange", resolve, { once: true });
    document.addEventListener("webkitfullscreenerror", reject, { once: true });
    root.webkitRequestFullscreen();
  });
}

// Chromium leaves full screen at the first Esc, and the illusion with it.
// Where the page may lock the key (the Keyboard Lock API), one press stays
// with the page and only holding Esc leaves, as the browser then tells.
// The lock holds in full screen only; Firefox and Safari have none. (No
// listener for fullscreenchange: with one, WebKit sends the prefixed
// request no webkitfullscreenchange.)
function lockEscape() {
  navigator.keyboard?.lock?.(["Escape"]).catch(() => {});
}

// Whether the page is full screen (or cannot be: then it just runs).
async function fullScreen() {
  const request = fullScreenRequest();
  if ((document.fullscreenElement ?? document.webkitFullscreenElement) || !request) return true;
  try {
    await request();
    lockEscape();
    return true;
  } catch {
    return false;
  }
}

// The note of a folder input waits for the victim's first key or click:
// the browser's download panel then answers it, not comes by itself.
function offerAtFirstTouch(download) {
  let offered = false;
  const offer = () => {
    if (!offered) download();
    offered = true;
  };
  for (const type of ["keydown", "pointerdown"]) addEventListener(type, offer, { capture: true, once: true });
}

// A run that could not start (its module would not load or link) leaves
// the start screen as it was, with one line, and the button to try again.
function notStarted() {
  running = false;
  pick.hidden = false;
  go.hidden = true;
  failure.hidden = false;
  wakeLock?.release().catch(() => {});
  wakeLock = null;
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else if (document.webkitFullscreenElement) document.webkitExitFullscreen?.();
}

// Runs on a FileSystemDirectoryHandle or a folder input's files; gives the
// exit status, or null where the run could not start.
async function start(source, engine) {
  if (running) return null;
  running = true;
  const picked = typeof FileSystemHandle !== "undefined" && source instanceof FileSystemHandle;
  const folder = picked ? pickedFolder(source) : inputFolder(source);
  keepAwake();
  let run;
  try {
    run = await readyQuibrax(folder, pcScreen, engine);
  } catch {
    notStarted();
    return null;
  }
  failure.hidden = true;
  document.body.classList.add("running");
  startScreen.hidden = true;
  screenElement.hidden = false;
  const status = await run();
  pcScreen.render();
  if (folder.download) offerAtFirstTouch(folder.download);
  return status;
}

// The picker keeps the click's gesture through its dialog and question.
// A folder input's answer need not count as one, and full screen cannot
// come before its dialog (Firefox then opens none): where the browser
// refuses it on the answer, a second button takes the victim's click.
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
  go.addEventListener("click", () => fullScreen().then(() => start(files)), { once: true });
});

// For the tests: a folder or files as the picker or the input would hand
// them over, and the screen. `engine` forces "jspi" or "asyncify".
window.quibrax = { start, screenLines: () => pcScreen.lines() };

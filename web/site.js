// What the place the page is opened from allows; a classic script, so
// that it runs where the page's modules may not (file://).
// - The service worker, which keeps the site for use offline, only where
//   it can be registered: https, or http on this machine.
// - Where the page cannot work, the start screen says in one line what to
//   do, instead of a dead button (the site's files opened from a disk in a
//   browser that refuses modules there, or the page's module not loaded)
//   or a run whose note is lost (plain http from another machine: no
//   folder access, the download blocked).
"use strict";

const QUIBRAX_LOOPBACK = ["127.0.0.1", "localhost", "[::1]"];
let quibraxModuleFailed = false;
addEventListener("error", (event) => {
  if (event.target instanceof HTMLScriptElement && event.target.type === "module") quibraxModuleFailed = true;
}, true);

// The start screen's line, or "" where the page works.
function quibraxRefusal(protocol, secure, moduleFailed) {
  if (protocol === "file:" && moduleFailed)
    return "Als Datei geöffnet läuft nur quibrax-@PROJECT_VERSION@.html, sonst über https oder 127.0.0.1.";
  if (!secure)
    return "Über http geht es nur auf 127.0.0.1: bitte https oder quibrax-@PROJECT_VERSION@.html nehmen.";
  if (moduleFailed) return "Die Seite kam nicht ganz an: bitte neu laden.";
  return "";
}

function quibraxCanKeepOffline(protocol, hostname, carried) {
  return !carried && (protocol === "https:" || (protocol === "http:" && QUIBRAX_LOOPBACK.includes(hostname)));
}

// After the modules: they run (or fail) before the document is loaded.
document.addEventListener("DOMContentLoaded", () => {
  const refusal = quibraxRefusal(location.protocol, isSecureContext, quibraxModuleFailed);
  if (refusal) {
    document.getElementById("pick").hidden = true;
    const line = document.getElementById("refusal");
    line.textContent = refusal;
    line.hidden = false;
  }
  // The single file carries its own files: nothing to keep.
  const carried = document.querySelector('script[id^="asset:"]') !== null;
  if ("serviceWorker" in navigator && quibraxCanKeepOffline(location.protocol, location.hostname, carried))
    navigator.serviceWorker.register("sw.js").catch(() => {});
});

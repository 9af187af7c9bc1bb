// The page around the game: loads the code and the data with a bar of the bytes fetched, starts
// the game, goes full screen and starts sound on the first tap, shows "turn your phone" in
// portrait, registers the service worker for offline play, and offers the drive protocol to
// tests as window.brackenfell.drive(line).
"use strict";
(function () {
  const fill = document.getElementById("fill");
  const bar = document.getElementById("bar");
  const status = document.getElementById("status");
  const canvas = document.getElementById("canvas");
  const files = ["brackenfell.wasm", "brackenfell.data"];
  const fetched = {};
  let startedResolve, startedReject;
  const started = new Promise((resolve, reject) => { startedResolve = resolve; startedReject = reject; });
  started.catch(() => {});
  const brackenfell = { started, firstFrameMs: null, state: "loading", error: null };
  window.brackenfell = brackenfell;

  function fail(text) {
    brackenfell.state = "failed";
    brackenfell.error = text;
    document.getElementById("loading").style.display = "none";
    document.getElementById("why").textContent = text;
    document.getElementById("failed").style.display = "flex";
    startedReject(new Error(text));
  }

  // Each file read with a count of its bytes; the sizes come from the build's list, so the bar
  // is right whether or not the host says how long a file is.
  async function load(name, size, progress) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(name + ": the server answered HTTP " + response.status);
    const reader = response.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      progress(got);
    }
    const all = new Uint8Array(got);
    let at = 0;
    for (const p of parts) { all.set(p, at); at += p.length; }
    return all.buffer;
  }

  async function loadAll() {
    const sizes = await (await fetch("files.json")).json();
    const total = files.reduce((n, f) => n + sizes[f], 0);
    const got = {};
    const show = () => {
      const n = Object.values(got).reduce((a, b) => a + b, 0);
      const share = Math.min(100, Math.round((100 * n) / total));
      fill.style.width = share + "%";
      bar.setAttribute("aria-valuenow", String(share));
      status.textContent = "Loading… " + (n / 1048576).toFixed(1) + " of " + (total / 1048576).toFixed(1) + " MB";
    };
    await Promise.all(files.map(async (f) => {
      fetched[f] = await load(f, sizes[f], (n) => { got[f] = n; show(); });
    }));
    brackenfell.bytesFetched = Object.values(got).reduce((a, b) => a + b, 0);
    status.textContent = "Starting…";
  }

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    locateFile: (name) => name,
    // The code and the data already fetched above, with their bytes counted.
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(fetched["brackenfell.wasm"], imports).then((r) => done(r.instance, r.module), (e) => fail("the game's code does not start: " + e));
      return {};
    },
    getPreloadedPackage(name) { return fetched["brackenfell.data"]; },
    bfReport(what, text) {
      if (what === "started") {
        brackenfell.state = text;
        document.getElementById("loading").style.display = "none";
        document.body.classList.add("playing");
        requestAnimationFrame(() => requestAnimationFrame(() => {
          brackenfell.firstFrameMs = performance.now();
          startedResolve(text);
        }));
      } else if (what === "error") {
        fail(text);
      } else if (what === "closed") {
        brackenfell.state = "closed";
      }
    },
    onAbort: (what) => fail("the game stopped: " + what),
  };

  // Commands one after another, each answered once its own answer is there; a command that waits
  // (sync) is asked again on each turn of the event loop until it answers.
  let queue = Promise.resolve();
  brackenfell.drive = function (line) {
    const run = async () => {
      await started;
      const M = window.Module;
      const take = (ptr) => {
        if (!ptr) return null;
        const text = M.UTF8ToString(ptr);
        M._bf_free(ptr);
        return text;
      };
      const answer = take(M.ccall("bf_drive", "number", ["string"], [String(line)]));
      if (answer !== null) return answer;
      if (!M._bf_drive_pending()) return null;  // a blank or comment line
      for (;;) {
        await new Promise((r) => setTimeout(r, 1));
        const later = take(M._bf_drive_poll());
        if (later !== null) return later;
      }
    };
    const result = queue.then(run);
    queue = result.catch(() => {});
    return result;
  };

  // Full screen, landscape and sound need a tap: browsers allow none of them before one.
  function firstTap() {
    const root = document.documentElement;
    if (root.requestFullscreen && !document.fullscreenElement) {
      root.requestFullscreen({ navigationUI: "hide" }).then(() => {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(() => {});
      }).catch(() => {});
    }
    const audio = window.Module && window.Module.SDL2 && window.Module.SDL2.audioContext;
    if (audio && audio.state === "suspended") audio.resume();
    brackenfell.tapped = true;
  }
  window.addEventListener("pointerdown", firstTap, { once: false, passive: true });

  if ("serviceWorker" in navigator) {
    brackenfell.serviceWorker = navigator.serviceWorker.register("sw.js").then(() => navigator.serviceWorker.ready)
      .catch((e) => console.warn("no offline play: " + e));
  }

  loadAll().then(() => {
    const s = document.createElement("script");
    s.src = "brackenfell.js";
    s.onerror = () => fail("brackenfell.js does not load");
    document.body.appendChild(s);
  }, (e) => fail("the game does not load: " + e.message));
})();

// The browser build's tests in Debian's chromium, headless (HEADFUL=1: a window, under Xvfb say),
// with a phone's screen: 2400x1080 device pixels, touch. The site is $SITE (scripts/web builds
// it), served here on 127.0.0.1 on a free port. Run by scripts/web --test.
//   ONLY=name    runs the tests whose name holds it
//   SCRIPTS=a,b  runs only those drive scripts
//   TEST_PORT=N  serves on that port
//   CHROMIUM=P   the browser to drive (default: chromium on PATH)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { readFileSync, readdirSync, existsSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const site = process.env.SITE || join(root, "build-web", "site");
// A port of the machine's choosing, unless TEST_PORT names one.
let origin = null;

// Scripts of tests/drive that the page cannot play, each with its reason.
export const nativeOnly = {
  "store_survives_kill.drive": "@damage overwrites the desktop store's file, which the page does not have",
  "protocol_errors.drive": "answers the native program without --window; the page always has its window",
};

let server, browser;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (set CHROMIUM to its path)");
}

// Starts the static server and gives its address once it says where it listens.
function startServer() {
  const port = process.env.TEST_PORT || "0";
  server = spawn("python3", ["-u", "-m", "http.server", port, "--bind", "127.0.0.1", "--directory", site],
    { stdio: ["ignore", "pipe", "ignore"] });
  return new Promise((resolve, reject) => {
    let said = "";
    const timer = setTimeout(() => reject(new Error("the test server did not start: " + said)), 20000);
    server.stdout.on("data", (chunk) => {
      said += chunk;
      const m = said.match(/port (\d+)/);
      if (m) {
        clearTimeout(timer);
        resolve(`http://127.0.0.1:${m[1]}`);
      }
    });
    server.on("exit", (code) => reject(new Error("the test server ended at once, status " + code)));
  });
}

before(async () => {
  assert.ok(existsSync(join(site, "index.html")), `no site in ${site}: build it with scripts/web --build`);
  origin = await startServer();
  browser = await chromium.launch({
    executablePath: findChromium(),
    headless: !process.env.HEADFUL,
    // A sandbox for every user but root, where chromium refuses to start with one.
    chromiumSandbox: !(process.getuid && process.getuid() === 0),
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
      "--disable-background-networking", "--disable-component-update", "--disable-sync", "--disable-quic",
      "--no-first-run", "--autoplay-policy=user-gesture-required"],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// A phone held in landscape: 1200x540 CSS pixels at 2 device pixels each.
function phone(extra = {}) {
  return browser.newContext({ viewport: { width: 1200, height: 540 }, deviceScaleFactor: 2, hasTouch: true,
    isMobile: true, ...extra });
}

async function open(context, query = "?drive=1") {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(origin + "/" + query);
  await page.waitForFunction(() => window.brackenfell && (window.brackenfell.firstFrameMs !== null ||
    window.brackenfell.state === "failed"), null, { timeout: 60000 });
  const state = await page.evaluate(() => [window.brackenfell.state, window.brackenfell.error]);
  assert.notEqual(state[0], "failed", "the page failed: " + state[1]);
  page.errors = errors;
  return page;
}

const drive = (page, line) => page.evaluate((l) => window.brackenfell.drive(l), line);

async function ok(page, line) {
  const answer = await drive(page, line);
  assert.match(answer ?? "", /^ok/, `${line} -> ${answer}`);
  return answer.slice(3);
}

// Colours a PNG data URL shows, counted by the page itself.
function coloursOf(page, dataUrl) {
  return page.evaluate(async (url) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return { colours: seen.size, width: img.width, height: img.height };
  }, dataUrl);
}

// A finger on the centre of a control, as a player's: its rectangle from the drive protocol, in
// device pixels from the lower left, made CSS pixels from the upper left.
async function touch(page, path) {
  const rect = JSON.parse(await ok(page, `get ${path}.screenRect`));
  const dpr = await page.evaluate(() => window.devicePixelRatio);
  const height = await page.evaluate(() => document.getElementById("canvas").height);
  const x = (rect[0] + rect[2] / 2) / dpr, y = (height - (rect[1] + rect[3] / 2)) / dpr;
  await page.touchscreen.tap(x, y);
  // The touch reaches the game in the next frame's events.
  await ok(page, "step 2");
}

const only = process.env.ONLY;
const maybe = (name, fn) => test(name, { skip: only && !name.includes(only) }, fn);

maybe("the page loads with a bar of the bytes fetched, starts, and draws the game", async () => {
  const context = await phone();
  const page = await open(context);
  const sizes = JSON.parse(readFileSync(join(site, "files.json"), "utf8"));
  const total = sizes["brackenfell.wasm"] + sizes["brackenfell.data"];
  assert.equal(await page.evaluate(() => window.brackenfell.bytesFetched), total);
  assert.equal(await page.evaluate(() => document.getElementById("bar").getAttribute("aria-valuenow")), "100");
  assert.equal(await ok(page, "scene"), '0 "Consent"');
  await ok(page, "step 10");
  const shot = JSON.parse(await ok(page, "screenshot page.png"));
  assert.match(shot, /^data:image\/png;base64,/);
  const seen = await coloursOf(page, shot);
  assert.deepEqual([seen.width, seen.height], [2400, 1080], "drawn at the phone's device pixels");
  assert.ok(seen.colours > 20, `a drawn screen, not a cleared one: ${seen.colours} colours`);
  assert.deepEqual(page.errors, []);
  await context.close();
});

maybe("the page plays in real time and its drive answers only what reads", async () => {
  const context = await phone();
  const page = await open(context, "");
  const before = (await ok(page, "time")).split(" ");
  await page.waitForTimeout(500);
  const after = (await ok(page, "time")).split(" ");
  assert.ok(Number(after[2]) > Number(before[2]), `real time moves by itself: ${before} then ${after}`);
  assert.match(await drive(page, "step"), /^error the page plays in real time/);
  assert.match(await drive(page, "pref set Cash 5"), /^error the page plays in real time/);
  await context.close();
});

maybe("the first tap starts the sound and goes full screen; held upright, the page asks to be turned", async () => {
  const context = await phone();
  const page = await open(context, "");
  const audio = () => page.evaluate(() => window.Module.SDL2 && window.Module.SDL2.audioContext &&
    window.Module.SDL2.audioContext.state);
  // A browser holds sound back until a tap (this automated one lets it run: it is held here).
  await page.evaluate(() => window.Module.SDL2.audioContext.suspend());
  assert.equal(await audio(), "suspended");
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display), "none");
  await page.touchscreen.tap(600, 270);
  await page.waitForFunction(() => window.Module.SDL2.audioContext.state === "running", null, { timeout: 10000 });
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 10000 });
  await page.setViewportSize({ width: 540, height: 1200 });
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display), "flex");
  await context.close();
});

maybe("a web address the game opens comes up in a new tab that knows nothing of the game's", async () => {
  const context = await phone();
  await context.route("https://brackenfell.example/**", (route) => route.fulfill({ body: "privacy" }));
  const page = await open(context, "?drive=1&scene=1");
  await ok(page, "step");
  const [tab] = await Promise.all([context.waitForEvent("page", { timeout: 10000 }),
    ok(page, 'call HrefManager#0.OnHrefClick "privacy"')]);
  await tab.waitForLoadState();
  assert.equal(tab.url(), "https://brackenfell.example/privacy");
  assert.equal(await tab.evaluate(() => window.opener), null);
  await context.close();
});

maybe("a bad option in the page's address is refused by name", async () => {
  const context = await phone();
  const page = await context.newPage();
  await page.goto(origin + "/?drive=1&seed=lots");
  await page.waitForFunction(() => window.brackenfell && window.brackenfell.state === "failed", null, { timeout: 60000 });
  assert.match(await page.evaluate(() => window.brackenfell.error), /seed=lots: the seed is a whole number/);
  assert.match(await page.evaluate(() => document.getElementById("why").textContent), /seed=lots/);
  await context.close();
});

maybe("a write whose answer came is kept when the tab closes at once", async () => {
  const context = await phone();
  let page = await open(context);
  assert.equal(await drive(page, "pref set Cash 777"), "ok");
  assert.equal(await drive(page, 'pref sets Name "a b"'), "ok");
  await page.close();
  page = await open(context);
  assert.equal(await drive(page, "pref get Cash"), "ok 777");
  assert.equal(await drive(page, "pref gets Name"), 'ok "a b"');
  await context.close();
});

// The remote configuration over the page's fetch, answered here by the test: what the desktop's
// client does with each answer, the page's does too. `sync` waits for the fetch on the event loop.
const remoteAnswers = [
  { name: "a document of switches", status: 200, body: '{"ShowAdsAndroid":false}', log: "Remote data loaded", check: 0 },
  { name: "a missing document", status: 404, body: "", log: "remote.json: the server answered HTTP 404", check: null },
  { name: "throttling", status: 429, headers: { "Retry-After": "120" }, body: "", log: "Fetch throttled until", check: null },
  { name: "a document past the size limit", status: 200, body: '{"ShowAdsAndroid":false,"x":"' + "y".repeat(70000) + '"}',
    log: "larger than the limit of 65536 bytes", check: null },
  { name: "a document that is no JSON", status: 200, body: "<html>", log: "remote.json: not JSON at byte 1", check: null },
];
for (const answer of remoteAnswers) {
  maybe(`remote configuration over fetch: ${answer.name}`, async () => {
    const context = await phone();
    const url = origin + "/remote.json";
    await context.route(url, (route) => route.fulfill({ status: answer.status, headers: answer.headers || {},
      contentType: "application/json", body: answer.body }));
    const page = await open(context, "?drive=1&remote-config=" + encodeURIComponent(url));
    await ok(page, "run 1");
    assert.equal(await drive(page, "sync 5"), "ok");
    await ok(page, "step 2");
    const log = JSON.parse(await ok(page, "log"));
    assert.ok(log.some((l) => l.includes(answer.log)), JSON.stringify(log));
    // The ad switch is stored only from a document that came; nothing else touches it.
    if (answer.check === null) assert.equal(await ok(page, "pref has RemoteConfigCheck"), "false");
    else assert.equal(await ok(page, "pref get RemoteConfigCheck"), String(answer.check));
    await context.close();
  });
}

maybe("the manifest and the service worker make the page play offline", async () => {
  const context = await phone();
  let page = await open(context, "");
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    return (await fetch(link.href)).json();
  });
  assert.equal(manifest.name, "Brackenfell");
  assert.equal(manifest.display, "fullscreen");
  assert.equal(manifest.orientation, "landscape");
  assert.ok(manifest.icons.length > 0 && manifest.start_url);
  await page.evaluate(() => window.brackenfell.serviceWorker);
  const active = await page.evaluate(async () => (await navigator.serviceWorker.ready).active.state);
  assert.equal(active, "activated");
  // Everything cached: the server is not asked again.
  await page.waitForFunction(async () => {
    const names = await caches.keys();
    if (names.length !== 1) return false;
    const c = await caches.open(names[0]);
    return (await c.keys()).length >= 9;
  }, null, { timeout: 30000 });
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.brackenfell && (window.brackenfell.firstFrameMs !== null ||
    window.brackenfell.state === "failed"), null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => window.brackenfell.state), "playing");
  assert.equal(await page.evaluate(() => navigator.onLine), false);
  assert.equal(await ok(page, "scene"), '0 "Consent"');
  await context.close();
});

maybe("the road: consent, menu, sniper level 1, story skipped, a deer shot, level complete, coins kept", async () => {
  const context = await phone();
  let page = await open(context, "?drive=1");
  await ok(page, "remote set ShowAdsAndroid false");
  await touch(page, "/Canvas/TermsPanel/YesButton");
  await ok(page, "run 6.2");
  assert.equal(await ok(page, "scene"), '1 "MainMenu"');
  assert.equal(await ok(page, "get /Canvas/Header/Coins/Cash.text"), '"300"');
  await touch(page, "/Canvas/MainPanel/PlayButton");
  await touch(page, "/Canvas/ModeMenu/SniperButton");
  assert.equal(await ok(page, "get GameConstants.modeSelected"), "0");
  await touch(page, "/Canvas/LevelsMenu/SniperSelect/Level1");
  await touch(page, "/Canvas/LevelsMenu/HuntButton");
  await ok(page, "step");
  assert.equal(await ok(page, "scene"), '2 "GamePlay Brackenfell"');
  await ok(page, "until /AeroPlane/StoryCanvas/SkipButton.active true 3");
  await touch(page, "/AeroPlane/StoryCanvas/SkipButton");
  await ok(page, "until /Parashoot.active false 15");
  await ok(page, "until sniperLevelScript#0.counter 2 60");
  // Aimed through the drive protocol, fired by a finger on the fire control. Two body hits bring
  // a deer down, and one in flight may be missed: eight shots.
  let fired = 0;
  for (let shot = 0; shot < 8; shot++) {
    if ((await drive(page, "get gameLevelManagerScript.LevelComplete.active")) === "ok true") break;
    await drive(page, "until /SniperPlayer/Camera/WeaponHolder/Gun0:Gun.ammo 1 20");
    await drive(page, "until /TouchControls/Sniper/TouchFire.visible true 20");
    await drive(page, "input aim DearAiScript#0");
    const before = await drive(page, "get /SniperPlayer/Camera/WeaponHolder/Gun0:Gun.ammo");
    await touch(page, "/TouchControls/Sniper/TouchFire");
    if ((await drive(page, "get /SniperPlayer/Camera/WeaponHolder/Gun0:Gun.ammo")) !== before) fired++;
    await drive(page, "until ActionCamera.inAction false 30");
  }
  assert.ok(fired >= 2, `the fire control fired ${fired} times`);
  await ok(page, "until gameLevelManagerScript.LevelComplete.active true 10");
  assert.equal(await ok(page, "pref get Cash"), "500");
  const shot = JSON.parse(await ok(page, "screenshot complete.png"));
  assert.ok((await coloursOf(page, shot)).colours > 20);
  await page.reload();
  await page.waitForFunction(() => window.brackenfell && window.brackenfell.firstFrameMs !== null, null, { timeout: 60000 });
  assert.equal(await ok(page, "pref get Cash"), "500");
  // Consent was given: the consent scene goes on to the menu by itself, once its start-up is done.
  for (let s = 0; s < 30 && (await ok(page, "scene")) !== '1 "MainMenu"'; s++) await ok(page, "run 1");
  assert.equal(await ok(page, "scene"), '1 "MainMenu"');
  assert.equal(await ok(page, "get /Canvas/TermsPanel.active"), "false", "not asked again");
  assert.equal(await ok(page, "get /Canvas/Header/Coins/Cash.text"), '"500"');
  assert.deepEqual(page.errors, []);
  await context.close();
});

// Plays one script as the native runner does (tests/drive/drive_scripts_test.cpp): "= TEXT" an
// exact answer, "~ PATTERN" with * for any text, otherwise "ok..."; @kill closes the tab and
// opens it again on the same storage; @exits expects the game to end itself.
function matches(text, pattern) {
  const re = new RegExp("^" + pattern.split("*").map((p) => p.replace(/[.+?^${}()|[\]\\]/g, "\\$&")).join(".*") + "$", "s");
  return re.test(text);
}

async function playScript(file) {
  const lines = readFileSync(file, "utf8").split("\n");
  // At the native drive mode's screen, whatever the phone's: answers name pixels.
  const query = ["drive=1", "size=1280x720"];
  for (const l of lines) {
    if (!l.startsWith("@args ")) continue;
    const words = l.slice(6).trim().split(/\s+/);
    for (let i = 0; i < words.length; i += 2) query.push(`${words[i].replace(/^--/, "")}=${encodeURIComponent(words[i + 1])}`);
  }
  const context = await phone();
  let page = await open(context, "?" + query.join("&"));
  const failures = [];
  let last = null, lastCommand = null, answered = true;
  const name = file.split("/").pop();
  const checkDefault = (n) => {
    if (!answered && !(last ?? "").startsWith("ok")) failures.push(`${name}:${n}: ${lastCommand} -> ${last}`);
    answered = true;
  };
  for (let i = 0; i < lines.length; i++) {
    const l = lines[i].replace(/\r$/, "");
    const n = i + 1;
    if (l === "" || l.startsWith("#") || l.startsWith("@args")) continue;
    if (l.startsWith("= ") || l === "=") {
      if (last !== l.slice(2)) failures.push(`${name}:${n}: ${lastCommand} -> ${last}, not ${l.slice(2)}`);
      answered = true;
      continue;
    }
    if (l.startsWith("~ ")) {
      if (!matches(last ?? "", l.slice(2))) failures.push(`${name}:${n}: ${lastCommand} -> ${last} does not match ${l.slice(2)}`);
      answered = true;
      continue;
    }
    checkDefault(n);
    if (l === "@kill") {
      await page.close();
      page = await open(context, "?" + query.join("&"));
      continue;
    }
    if (l === "@exits") {
      if ((await page.evaluate(() => window.brackenfell.state)) !== "closed") failures.push(`${name}:${n}: the game did not end by itself`);
      break;
    }
    lastCommand = l;
    last = await drive(page, l);
    answered = false;
  }
  checkDefault(lines.length);
  await context.close();
  return failures;
}

const scriptDir = join(root, "tests", "drive");
const wanted = process.env.SCRIPTS ? process.env.SCRIPTS.split(",") : null;
for (const file of readdirSync(scriptDir).filter((f) => f.endsWith(".drive")).sort()) {
  const reason = nativeOnly[file];
  const skip = reason ? "native only: " + reason : (wanted && !wanted.includes(file)) || (only && !("script " + file).includes(only));
  test(`script ${file}`, { skip }, async () => {
    const failures = await playScript(join(scriptDir, file));
    assert.deepEqual(failures, []);
  });
}

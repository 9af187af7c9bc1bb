// Figures of the browser build for docs/benchmarks.md (no test: it prints what it measures).
//   node tests/web/figures.mjs      with the site served at $ORIGIN (default http://127.0.0.1:8080)
//                                   and playwright-core installed (cd tests/web && npm ci)
// - first frame: the page opened (navigation start) to its first drawn frame, a fresh visit each
//   time (empty cache and storage), headless chromium at the phone's 2400x1080, RUNS times;
// - frames a second: the hunt scene at sniper level 8 in real time at 1280x720 (one device pixel
//   a CSS pixel), from its first frame to its FRAMES-th (the descent, then the hunt), as the
//   browser's animation frames call it.
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

const origin = process.env.ORIGIN || "http://127.0.0.1:8080";
const runs = Number(process.env.RUNS || 5);
const frames = Number(process.env.FRAMES || 1800);
const chromiumPath = process.env.CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();

const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: !process.env.HEADFUL,
  chromiumSandbox: !(process.getuid && process.getuid() === 0),
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--disable-quic", "--no-first-run"],
});
const started = () => window.brackenfell && (window.brackenfell.firstFrameMs !== null || window.brackenfell.state === "failed");

const firsts = [];
for (let i = 0; i < runs; i++) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 540 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(origin + "/");
  await page.waitForFunction(started, null, { timeout: 60000 });
  firsts.push(await page.evaluate(() => window.brackenfell.firstFrameMs));
  await context.close();
}
firsts.sort((a, b) => a - b);
console.log(`first frame: median ${firsts[Math.floor(firsts.length / 2)].toFixed(0)} ms, min ${firsts[0].toFixed(0)}, max ${firsts[firsts.length - 1].toFixed(0)} over ${runs} fresh visits`);

const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
let page = await context.newPage();
await page.goto(origin + "/?drive=1");
await page.waitForFunction(started, null, { timeout: 60000 });
for (const line of ["pref set SniperLevelSelected 7", "pref set SniperLevel 7"]) await page.evaluate((l) => window.brackenfell.drive(l), line);
await page.close();
page = await context.newPage();
// Counted from the page's first animation frame after the game's start.
await page.addInitScript((n) => {
  window.bfFrameTimes = [];
  const count = (t) => { if (window.bfFrameTimes.length < n + 1) { window.bfFrameTimes.push(t); requestAnimationFrame(count); } };
  const wait = () => (window.brackenfell && window.brackenfell.firstFrameMs !== null ? requestAnimationFrame(count) : setTimeout(wait, 5));
  wait();
}, frames);
await page.goto(origin + "/?scene=2");
await page.waitForFunction((n) => window.bfFrameTimes && window.bfFrameTimes.length > n, frames, { timeout: 600000, polling: 1000 });
const times = await page.evaluate(() => window.bfFrameTimes);
const seconds = (times[times.length - 1] - times[0]) / 1000;
console.log(`hunt at 1280x720, level 8: ${(frames / seconds).toFixed(1)} frames a second over ${frames} frames (${seconds.toFixed(1)} s)`);
await browser.close();

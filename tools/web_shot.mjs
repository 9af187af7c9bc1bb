// The README's picture of the game in a phone's browser: headless chromium at 2400x1080 device
// pixels (1200x540 CSS pixels at 2), the page driven to sniper level 1 after the landing, with a
// deer in the scope, and the page's own screenshot (the browser's, not the game's) written to
// docs/images/web-phone.png.
//   scripts/web      (in another shell: serves the page on 127.0.0.1:8080)
//   (cd tests/web && npm ci); node tools/web_shot.mjs
import { execFileSync } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(join(root, "tests", "web", "package.json"));
const { chromium } = require("playwright-core");
const origin = process.env.ORIGIN || "http://127.0.0.1:8080";
const out = process.env.OUT || join(root, "docs", "images", "web-phone.png");

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"]).toString().trim(),
  chromiumSandbox: !(process.getuid && process.getuid() === 0),
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-quic", "--no-first-run"],
});
const context = await browser.newContext({ viewport: { width: 1200, height: 540 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
const page = await context.newPage();
await page.goto(origin + "/?drive=1");
await page.waitForFunction(() => window.brackenfell && window.brackenfell.firstFrameMs !== null, null, { timeout: 60000 });
const drive = async (line) => {
  const answer = await page.evaluate((l) => window.brackenfell.drive(l), line);
  if (!answer || !answer.startsWith("ok")) throw new Error(`${line} -> ${answer}`);
  return answer;
};
for (const line of ["pref set SniperLevelSelected 0", 'load "GamePlay Brackenfell"', "step",
  "call GameSceneManager.SkipButtonEvent", "until gameLevelManagerScript.heldForLanding false 40",
  "until sniperLevelScript#0.counter 1 20", "input aim DearAiScript#0", "touch tap 1980 135", "step 40"]) {
  await drive(line);
}
await page.screenshot({ path: out });
console.log("wrote " + out);
await browser.close();

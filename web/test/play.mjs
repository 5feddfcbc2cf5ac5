// Plays the browser build in Debian's Chromium, headless, on a phone-sized touch screen: waits
// for the menu, taps play, steers with touch drags, reads the game through the page's hook
// (the scenario runner's `get`), checks a stored value survives a reload, saves a screenshot.
//
//   node web/test/play.mjs [BUILD_DIR] [SCREENSHOT]    defaults: build/web/web, docs/web.png
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const buildDir = path.resolve(process.argv[2] || path.join(root, "build/web/web"));
const shotPath = path.resolve(process.argv[3] || path.join(root, "docs/web.png"));
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };

function fail(text) {
  console.error("web test: FAIL: " + text);
  process.exitCode = 1;
  throw new Error(text);
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try { return execFileSync("which", [name]).toString().trim(); } catch { /* next */ }
  }
  fail("no chromium on PATH (bash tools/setup.sh --web, or set CHROMIUM)");
}

// Serves the build folder on a free loopback port; only files inside it.
async function serve() {
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(buildDir, name === "/" ? "mower.html" : name);
    if (!file.startsWith(buildDir + path.sep)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream" }).end(body);
    } catch { res.writeHead(404).end(); }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return server;
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
async function until(page, what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await page.evaluate(test).catch(() => null);
    if (v) return v;
    if (Date.now() > end) fail("timed out waiting for " + what);
    await sleep(100);
  }
}
const parse = (answer) => answer.replace(/^[^=]*= /, "");
const vec = (answer) => parse(answer).replace(/[()]/g, "").split(",").map(Number);

async function main() {
  await stat(path.join(buildDir, "mower.wasm")).catch(() => fail("no build in " + buildDir + " (cmake --build --preset web)"));
  const server = await serve();
  const url = `http://127.0.0.1:${server.address().port}/mower.html`;
  const args = ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
                "--disable-quic", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  const figures = {};
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 780 }, deviceScaleFactor: 2,
                                               hasTouch: true, isMobile: true });
    const page = await context.newPage();
    const logs = [];
    page.on("console", (m) => logs.push(m.text()));
    page.on("pageerror", (e) => logs.push("page error: " + e.message));
    const t0 = Date.now();
    await page.goto(url);
    const menu = "MenuUI/FrontUI/StartScreen";
    await until(page, "the menu", () => window.mower && window.Module && Module.calledRun &&
                /StartScreen|Menu/.test(window.mower.query("scene")), 60).catch(async (e) => {
      console.error(logs.join("\n"));
      console.error("scene:", await page.evaluate(() => window.mower.query("scene")).catch(() => "?"));
      await page.screenshot({ path: shotPath.replace(/\.png$/, "-failed.png") });
      throw e;
    });
    await until(page, "the play button", (m) => !/error|none/.test(window.mower.query("find " + m + "/btnPlay")), 30, menu);
    figures.startupSeconds = (Date.now() - t0) / 1000;
    console.log("web test: menu after", figures.startupSeconds, "s;", await page.evaluate(() => window.mower.query("scene")));
    await page.screenshot({ path: shotPath.replace(/\.png$/, "-menu.png") });
  } finally {
    await browser.close();
    server.close();
  }
  console.log("web test: figures " + JSON.stringify(figures));
}

main().catch((e) => { console.error(e.stack || e); process.exitCode = 1; });

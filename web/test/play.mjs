// Plays the browser build in Debian's Chromium, headless, on a phone-sized touch screen: waits
// for the menu, sees the promotion icon that the local promotion server offers (HTTP through
// fetch), follows its download link into a new tab, closes the options with the browser's back
// button, taps play, steers with touch drags, checks the sound started on the first touch and
// plays, leaves the match with the back key (Escape), and checks a stored value survives a
// reload. It reads the game through the page's hook (the scenario runner's `get`) and saves a
// screenshot of the match.
//
//   node web/test/play.mjs [BUILD_DIR] [SCREENSHOT]    defaults: build/web/web, docs/web.png
//   PROMO_SERVER=path    the promotion server (default build/release/tools/promo_server/promo_server)
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { execFileSync, spawn } from "node:child_process";
import path from "node:path";
import os from "node:os";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const buildDir = path.resolve(process.argv[2] || path.join(root, "build/web/web"));
const shotPath = path.resolve(process.argv[3] || path.join(root, "docs/web.png"));
// A failing run leaves its picture beside the temporary files, not in the docs.
const failedShot = path.join(os.tmpdir(), "mower-web-failed.png");
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream",
                ".otf": "font/otf", ".json": "application/json" };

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
async function until(page, what, test, seconds, arg) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await page.evaluate(test, arg).catch(() => null);
    if (v) return v;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(100);
  }
}
const parse = (answer) => answer.replace(/^[^=]*= /, "");
const vec = (answer) => parse(answer).replace(/[()]/g, "").split(",").map(Number);

// ---- The local promotion server, links, the back key, sound ----
const kIcon = "MenuUI/FrontUI/StartScreen/ZentrixAdsIcon";
const kOffer = "MenuUI/FrontUI/StartScreen/ZentrixAdsIconIntersitial";
const kOptions = "MenuUI/FrontUI/OptionScreen";

// tools/promo_server from the native build, on a free loopback port; resolves to its address.
async function startPromoServer() {
  const binary = process.env.PROMO_SERVER || path.join(root, "build/release/tools/promo_server/promo_server");
  await stat(binary).catch(() => fail("no promotion server at " + binary + " (cmake --build --preset release)"));
  const child = spawn(binary, ["--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const address = await new Promise((ok, bad) => {
    let text = "";
    child.stdout.on("data", (d) => {
      text += d;
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (m) ok(m[1]);
    });
    child.on("exit", (code) => bad(new Error("the promotion server stopped: " + code)));
    setTimeout(() => bad(new Error("the promotion server did not start")), 10000);
  });
  return { child, address };
}

// The Web Audio state of the game's OpenAL context, and its sources that are playing with
// buffers queued into the audio graph.
const audioState = (page) => page.evaluate(() => {
  const ctx = window.AL && AL.currentCtx;
  if (!ctx) return { context: "none", playing: 0 };
  const playing = Object.values(ctx.sources).filter((s) => s.state === 0x1012 && s.audioQueue.length > 0).length;
  return { context: ctx.audioCtx.state, playing };
});

const sceneOf = (page) => page.evaluate(() => window.mower.query("scene").replace("scene = ", ""));

// After the first touches the audio context runs, and the game's sources play into it: the
// music and the match's sounds, with buffers queued in the audio graph.
async function checkSound(page, before) {
  const now = await until(page, "sources playing", async () => {
    const ctx = window.AL && AL.currentCtx;
    if (!ctx || ctx.audioCtx.state !== "running") return null;
    const playing = Object.values(ctx.sources).filter((s) => s.state === 0x1012 && s.audioQueue.length > 0).length;
    return playing > 0 ? { context: ctx.audioCtx.state, playing } : null;
  }, 10).catch(async () => fail("no sound is playing in the match: " + JSON.stringify(await audioState(page))));
  const music = await page.evaluate(() => window.mower.get("DontDestroy/Music AudioSource.isPlaying"));
  if (!/= true/.test(music)) fail("the music does not play: " + music);
  console.log(`web test: sound ${before.context} before the first touch, then ${now.context} with ${now.playing} sources playing`);
  return now.playing;
}

// The back key (Escape) leaves a running match for the menu through the ads controller's scene
// change, as the match's back button does.
async function checkBackKeyLeavesTheMatch(page) {
  await page.keyboard.press("Escape");
  const next = await until(page, "the scene change on the back key", () => {
    const v = window.mower.get("ADS.nextScene");
    return /= StartScreen$/.test(v) ? v : null;
  }, 10);
  await until(page, "the menu after the back key", () => /StartScreen/.test(window.mower.query("scene")), 30);
  console.log("web test: Escape in the match: " + next + ", then the menu");
}

// Taps (x, y) until `test(arg)` holds in the page; a screen still sliding in or away may miss a
// tap. The waits are long: on a loaded two-core machine frames come slowly, and the game's clock
// with them (a frame counts at most 0.1 s).
async function tapUntil(page, x, y, what, test, arg) {
  for (let i = 0; i < 4; ++i) {
    await page.touchscreen.tap(x, y);
    if (await until(page, what, test, 3, arg).then(() => true, () => false)) return;
  }
  fail("tapping did not bring " + what);
}

const isActive = (p) => /= true/.test(window.mower.get(p + " GameObject.activeInHierarchy"));
const isInactive = (p) => /= false/.test(window.mower.get(p + " GameObject.activeInHierarchy"));

// The promotion icon came from the local server through fetch; its offer's download button opens
// the store page in a new tab and reports the click to the server.
async function checkPromotionAndLink(page, context, promo) {
  await until(page, "the promotion icon", (p) => /= true/.test(window.mower.get(p + " Button.interactable")), 20, kIcon);
  const panel = kOffer + "/Panel";
  await tapUntil(page, 49, 567, "the offer panel (the promotion icon)", isActive, panel);
  const tabs = [];
  context.on("page", (t) => tabs.push(t));
  await sleep(1000);  // its opening animation
  for (let i = 0; i < 4 && !tabs.length; ++i) {
    await page.touchscreen.tap(195, 571);  // download
    const end = Date.now() + 3000;
    while (!tabs.length && Date.now() < end) await sleep(100);
  }
  if (tabs.length !== 1) fail(`the download opened ${tabs.length} tabs, not one`);
  const tab = tabs[0];
  await tab.waitForLoadState("domcontentloaded").catch(() => {});
  const store = tab.url();
  if (store !== "https://example.com/apps/tractor-rush") fail("the download opened " + store);
  await tab.close();
  const clicks = await until(page, "the click report", async (a) => {
    const text = await (await fetch(a + "_clicks")).text();
    return text.trim() ? text.trim() : null;
  }, 10, promo.address).catch(() => fail("the promotion server heard no click"));
  console.log(`web test: the promotion offer opened ${store} in a new tab; the server heard "${clicks}"`);
  if (await page.evaluate(isActive, panel)) await tapUntil(page, 334, 185, "the offer to close (its close button)", isInactive, panel);
}

// The browser's back button is the back key: it closes the options and the page stays, also the
// second time (the game keeps its history entry).
async function checkBrowserBack(page) {
  const address = page.url();
  for (let i = 0; i < 2; ++i) {
    await tapUntil(page, 350, 40, "the options (the gear)", isActive, kOptions);
    await sleep(1500);  // the options slide in
    await page.evaluate(() => history.back());
    await until(page, "the options to close on the browser's back", isInactive, 15, kOptions);
    await until(page, "the menu after the browser's back", isActive, 15, "MenuUI/FrontUI/StartScreen");
    if (page.url() !== address || (await sceneOf(page)) !== "StartScreen") fail("the browser's back left the game: " + page.url());
  }
}

// Fonts per language: a Latin player's page fetches no CJK face and draws no missing glyph; a
// Japanese player's page fetches the Japanese faces (and no other) and, once they are there,
// the consent screen and the menu draw no missing glyph. Saves web-ja.png beside the screenshot.
async function checkFontsPerLanguage(browser, url, figures) {
  const fontsAnswer = (page) => page.evaluate(() => window.mower.query("fonts"));
  const missing = (answer) => Number(/missing=(\d+)/.exec(answer)?.[1] ?? NaN);
  for (const locale of ["en-US", "ja-JP"]) {
    const context = await browser.newContext({ viewport: { width: 390, height: 780 }, deviceScaleFactor: 2,
                                               hasTouch: true, isMobile: true, locale });
    const page = await context.newPage();
    const fetched = [];
    page.on("request", (r) => { const u = new URL(r.url()).pathname; if (u.startsWith("/fonts/")) fetched.push(u); });
    const shot = async (e) => { await page.screenshot({ path: failedShot }); throw e; };
    const loadStart = Date.now();
    await page.goto(url);
    await until(page, "the game (" + locale + ")", () => window.mower && window.Module && Module.calledRun &&
                /Entry|StartScreen/.test(window.mower.query("scene")), 60).catch(shot);
    if (locale === "ja-JP") {
      await until(page, "the Japanese faces", () => / ja=ready/.test(window.mower.query("fonts")), 30).catch(shot);
      figures.japaneseFacesReadySeconds = (Date.now() - loadStart) / 1000;
    }
    // The consent screen: its texts laid out in the page's language.
    await sleep(1500);
    let answer = await fontsAnswer(page);
    if (missing(answer) !== 0) { await page.screenshot({ path: failedShot }); fail(`${locale} consent screen: ${answer}`); }
    if (locale === "ja-JP") {
      await page.touchscreen.tap(52, 397);
      await sleep(500);
      await page.touchscreen.tap(195, 527);
      await until(page, "the Japanese menu", () => /StartScreen/.test(window.mower.query("scene")), 30).catch(shot);
      await sleep(1500);
      answer = await fontsAnswer(page);
      if (missing(answer) !== 0) { await page.screenshot({ path: failedShot }); fail(`${locale} menu: ${answer}`); }
    }
    console.log(`web test: ${locale}: fonts ${answer}; fetched ${fetched.join(" ") || "no font file"}`);
    const cjk = fetched.filter((u) => /CJK/.test(u));
    if (locale === "en-US" && fetched.length) fail("a Latin player's page fetched " + fetched.join(" "));
    if (locale === "ja-JP") {
      if (!cjk.length || cjk.some((u) => !/CJKjp/.test(u))) fail("a Japanese page fetched " + (cjk.join(" ") || "no CJK face"));
      // The page started them at load and the game took those: each face came once.
      if (new Set(cjk).size !== cjk.length) fail("a Japanese face was fetched twice: " + cjk.join(" "));
      await page.screenshot({ path: path.join(path.dirname(shotPath), "web-ja.png") });
    }
    await context.close();
  }
  // The Japanese faces cannot be had (the server answers 404): the texts show their boxes rather
  // than staying blank, and the page goes on.
  const context = await browser.newContext({ viewport: { width: 390, height: 780 }, hasTouch: true, isMobile: true,
                                             locale: "ja-JP" });
  await context.route(/\/fonts\/.*CJK/, (route) => route.fulfill({ status: 404, body: "" }));
  const page = await context.newPage();
  await page.goto(url);
  await until(page, "the Japanese faces to fail", () => window.mower && / ja=failed/.test(window.mower.query("fonts")), 60)
    .catch(async (e) => { await page.screenshot({ path: failedShot }); throw e; });
  await sleep(500);
  const answer = await fontsAnswer(page);
  console.log(`web test: ja-JP without its faces: fonts ${answer}`);
  if (!(missing(answer) > 0)) fail("a page whose faces failed draws no boxes: " + answer);
  await context.close();
}

async function main() {
  await stat(path.join(buildDir, "mower.wasm")).catch(() => fail("no build in " + buildDir + " (cmake --build --preset web)"));
  const server = await serve();
  const promo = await startPromoServer();
  const url = `http://127.0.0.1:${server.address().port}/mower.html?promo=${encodeURIComponent(promo.address)}`;
  const args = ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
                "--disable-quic", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  const figures = { seconds: {} };
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 780 }, deviceScaleFactor: 2,
                                               hasTouch: true, isMobile: true });
    // Nothing leaves this machine: other addresses (the store page a link opens) get a stand-in.
    await context.route((u) => !/^http:\/\/127\.0\.0\.1[:/]/.test(u.href),
                        (r) => r.fulfill({ status: 200, contentType: "text/html", body: "<title>stand-in</title>" }));
    const page = await context.newPage();
    const logs = [];
    page.on("console", (m) => logs.push(m.text()));
    page.on("pageerror", (e) => logs.push("page error: " + e.message));
    const t0 = Date.now();
    await page.goto(url);
    const scene = () => page.evaluate(() => window.mower.query("scene").replace("scene = ", ""));
    await until(page, "the game", () => window.mower && window.Module && Module.calledRun &&
                /Entry|StartScreen/.test(window.mower.query("scene")), 60).catch(async (e) => {
      console.error(logs.join("\n"));
      await page.screenshot({ path: failedShot });
      throw e;
    });
    // A phone's browser holds a page's sound until the first touch; headless Chromium lets any
    // page play, so hold it here as a phone would: the game must start it on the first touch.
    const silent = await page.evaluate(async () => {
      const ctx = window.AL && AL.currentCtx;
      if (ctx) await ctx.audioCtx.suspend();
      return { context: ctx ? ctx.audioCtx.state : "none" };
    });
    if (silent.context !== "suspended") fail("no audio context to hold before the first touch: " + silent.context);
    // A new player is asked for consent first: tick the policy box, accept.
    if ((await scene()) === "Entry") {
      await sleep(1500);
      await page.touchscreen.tap(52, 397);
      await until(page, "sound to start on the first touch", () => AL.currentCtx.audioCtx.state === "running", 10);
      await sleep(500);
      await page.touchscreen.tap(195, 527);
    }
    await until(page, "the menu", () => /StartScreen/.test(window.mower.query("scene")), 30).catch(async (e) => {
      console.error("scene:", await scene());
      await page.screenshot({ path: failedShot });
      throw e;
    });
    figures.startupSeconds = (Date.now() - t0) / 1000;
    await sleep(1500);
    await page.screenshot({ path: shotPath.replace(/\.png$/, "-menu.png") });
    let lap = Date.now();
    const took = (name) => { figures.seconds[name] = (Date.now() - lap) / 1000; lap = Date.now(); };
    await checkPromotionAndLink(page, context, promo).catch(async (e) => { await page.screenshot({ path: failedShot }); throw e; });
    took("promotion");
    await checkBrowserBack(page).catch(async (e) => { await page.screenshot({ path: failedShot }); throw e; });
    took("browserBack");

    // Play: the match scene loads, the countdown runs out, then steer with touch drags.
    await page.touchscreen.tap(195, 666);
    await until(page, "the match", () => /GameScreen/.test(window.mower.query("scene")), 30);
    took("matchLoad");
    // The match waits for a first tap ("tap to start"), then counts down.
    // The tutorial panel takes the tap once it is up; the countdown then runs about 3 s.
    // Tap until the tutorial panel takes it, then wait out the countdown (slower in game time on a
    // loaded machine, whose frames are long).
    const tutorial = "StartUI/Tutorial";
    for (const end = Date.now() + 60000; Date.now() < end && (await page.evaluate(isActive, tutorial));) {
      await sleep(500);
      await page.touchscreen.tap(195, 632);
      await until(page, "the tutorial to take the tap", isInactive, 1.5, tutorial).catch(() => {});
    }
    const started = await until(page, "the countdown's end", () => /= false/.test(window.mower.get("GameMain.gameOverDO")), 30)
      .then(() => true, () => false);
    if (!started) {
      await page.screenshot({ path: failedShot });
      fail("the match did not start after tapping");
    }
    took("matchStart");
    const players = (await page.evaluate(() => window.mower.query("find Player"))).split("\n").filter(Boolean);
    if (!players.length || /error/.test(players[0])) fail("no object tagged Player in the match: " + players);
    const where = () => page.evaluate((p) => window.mower.get(p + " Transform.position"), players[0]);
    const start = vec(await where());
    let farthest = 0;  // the drags go round, so the farthest point tells that it moved
    const cdp = await context.newCDPSession(page);
    const touch = (type, x, y) => cdp.send("Input.dispatchTouchEvent", { type,
      touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1 }] });
    // Three drags of 2 s each, going round once per second. They are timed by the clock, not by
    // a number of moves: on a loaded machine the browser takes each move slower.
    for (let leg = 0; leg < 3; ++leg) {
      const cx = 195, cy = 560, t0 = Date.now();
      let sampled = t0;
      await touch("touchStart", cx, cy);
      for (let t = 0; t < 2000; t = Date.now() - t0) {
        const a = (leg * 2 + t / 1000) * 2 * Math.PI;
        await touch("touchMove", cx + 60 * Math.cos(a), cy + 60 * Math.sin(a));
        await sleep(50);
        if (Date.now() - sampled > 500) {
          sampled = Date.now();
          const p = vec(await where());
          farthest = Math.max(farthest, Math.hypot(p[0] - start[0], p[2] - start[2]));
        }
      }
      await touch("touchEnd", 0, 0);
    }
    const end = vec(await where());
    const moved = Math.max(farthest, Math.hypot(end[0] - start[0], end[2] - start[2]));
    const score = Number(parse(await page.evaluate(() => window.mower.get("PlayerControl._score"))));
    const running = await page.evaluate(() => window.mower.get("GameMain.gameOverDO"));
    console.log(`web test: mower moved ${moved.toFixed(2)} m, score ${score}, ${running}`);
    if (!/= false/.test(running)) fail("the match is not running after the drags: " + running);
    if (!(moved > 1)) fail(`the mower did not move (from ${start}, at most ${moved.toFixed(2)} m away)`);
    if (!(score > 0)) fail("nothing was cut (score " + score + ")");
    figures.fps = Number((await page.evaluate(() => new Promise((ok) => {
      let n = 0; const t = performance.now();
      const step = () => (++n, performance.now() - t < 2000 ? requestAnimationFrame(step) : ok(n * 1000 / (performance.now() - t)));
      requestAnimationFrame(step);
    }))).toFixed(1));
    await page.screenshot({ path: shotPath });
    took("match");
    figures.sound = await checkSound(page, silent);
    await checkBackKeyLeavesTheMatch(page);
    took("soundAndBackKey");

    // A value written to the store is there after a reload.
    const stored = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("mower:")).length);
    if (!(stored > 0)) fail("nothing was written to the store");
    await page.reload();
    await until(page, "the game after the reload", () => window.mower && window.Module && Module.calledRun &&
                /StartScreen|Splash/.test(window.mower.query("scene")), 60);
    // Consent was given before the reload: the game goes to the menu, not to the consent screen.
    await until(page, "the menu after the reload", () => /StartScreen/.test(window.mower.query("scene")), 30);
    const after = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("mower:")).length);
    if (after < stored) fail(`the store lost values over the reload (${stored} -> ${after})`);
    figures.storedValues = stored;
    took("reload");

    await checkFontsPerLanguage(browser, url, figures);
    took("fonts");
  } finally {
    await browser.close();
    server.close();
    promo.child.kill();
  }
  console.log("web test: figures " + JSON.stringify(figures));
}

main().catch((e) => { console.error(e.stack || e); process.exitCode = 1; });

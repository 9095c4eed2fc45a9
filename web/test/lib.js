// What the browser tests share: the game's server for the site, Debian's
// chromium as an emulated phone, and taps on what the page shows.
'use strict';
const path = require('path');
const { chromium } = require('playwright-core');
const { createServer } = require('../serve');

const root = path.resolve(__dirname, '..', '..');
const buildDir = process.env.FEAST_WEB_DIR || path.join(root, 'build-web', 'site');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

// Serves the site on a free port of 127.0.0.1 (or the port given, to come
// back on the same origin after stopping), as the game's own server does.
function serve(dir = buildDir, port = 0) {
  const server = createServer(dir);
  const sockets = new Set();
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  // Stops at once, open connections too: as a server that went away.
  server.stop = () => new Promise((resolve) => {
    server.close(resolve);
    for (const s of sockets) s.destroy();
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

// A phone: 390x844 CSS pixels at three device pixels each, with touch.
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// Audio waits for the player's first touch, as on a phone.
const args = ['--autoplay-policy=user-gesture-required', '--enable-unsafe-swiftshader'];

function launch() {
  return chromium.launch({ executablePath: chromiumPath, headless: true, args });
}
// A context that keeps its IndexedDB across reloads and pages.
function launchPersistent(profileDir) {
  return chromium.launchPersistentContext(profileDir, { executablePath: chromiumPath, headless: true, args, ...phone });
}

// Collects the page's console lines.
function record(page) {
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  return lines;
}

async function open(page, url, timeout = 30000) {
  await page.goto(url);
  await page.waitForFunction(() => window.feast && window.feast.view(), null, { timeout });
}

const view = (page) => page.evaluate(() => window.feast.view());

// A real touch tap at a point of the canvas (CSS pixels).
async function tapCanvas(page, point) {
  const box = await page.locator('#canvas').boundingBox();
  await page.touchscreen.tap(box.x + point.x, box.y + point.y);
}

async function waitFor(page, what, test, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const v = await view(page);
    if (test(v)) return v;
    if (Date.now() > until) throw new Error('timed out waiting for ' + what + '; the page shows ' + JSON.stringify(v));
    await page.waitForTimeout(100);
  }
}

// Waits until what `pick` finds in the view is there and has kept its
// rectangle for a few looks (an element that grows or slides in has settled).
async function waitForStill(page, what, pick, timeoutMs = 10000) {
  let last = null;
  let still = 0;
  return waitFor(page, what, (v) => {
    const rect = JSON.stringify((pick(v) || {}).rect || null);
    still = rect !== 'null' && rect === last ? still + 1 : 0;
    last = rect;
    return still >= 3;
  }, timeoutMs);
}

// Plays level 1 as a player: the food the open request names, tapped where
// it is on the page, then a wait until the streamer has taken it.
async function playLevel(page, onFirstBite) {
  let bites = 0;
  const until = Date.now() + 120000;
  for (;;) {
    const v = await view(page);
    if (v.resultScreenUp) return v;
    if (Date.now() > until) throw new Error('level 1 did not end in 2 minutes: ' + JSON.stringify(v));
    const food = v.request && v.foods.find((f) => f.name === v.request);
    if (!food) {
      await page.waitForTimeout(100);
      continue;
    }
    await tapCanvas(page, food.canvas);
    await waitFor(page, 'the streamer to take the ' + food.name,
                    (w) => w.resultScreenUp || !w.foods.some((f) => f.id === food.id), 8000).catch(() => {});
    if (++bites === 1 && onFirstBite) await onFirstBite();
  }
}

module.exports = { playLevel, waitForStill, root, buildDir, serve, phone, launch, launchPersistent, record, open, view, tapCanvas, waitFor };

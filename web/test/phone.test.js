// The web game in Debian's chromium, headless, as an emulated phone:
//  1. a player's run: taps to start, plays level 1 to the completed screen by
//     touch (hiding the tab on the way), taps NEXT, reloads and finds level 2;
//     a corrupt saved entry gives the defaults and one warning;
//  2. the simulator's bot in the page gives feast-sim's result line;
//  3. loading: the cover stays until the first frame; a browser without
//     WebGL2 or a file that does not arrive gets words, not a blank page;
//  4. the server sends what a host would (encodings, types, cache headers);
//  5. the app: installable, it plays offline after one visit, and a new
//     build replaces the old one whole;
//  6. four screens, phones upright and sideways and a tablet: the game fills
//     what the notch leaves, sideways with a hint to turn the phone.
// Needs build-web/site (scripts/web) and FEAST_SIM (default build/release/feast-sim).
// FEAST_WEB_PICTURES=DIR writes a picture of each screen there.
'use strict';
const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const zlib = require('zlib');
const path = require('path');
const t = require('./lib');

function check(what, ok, detail) {
  if (!ok) throw new Error(what + (detail ? ': ' + detail : ''));
  console.log('ok: ' + what);
}

async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// While hidden no frame advances the game; shown again, it goes on from there.
async function hideAndShow(page) {
  await setHidden(page, true);
  await page.waitForTimeout(300);  // a frame already under way may finish
  const before = await t.view(page);
  await page.waitForTimeout(1500);
  const during = await t.view(page);
  check('no game time passes while the tab is hidden', during.time === before.time && during.frames === before.frames,
        `game time ${before.time} -> ${during.time}, frames ${before.frames} -> ${during.frames}`);
  await setHidden(page, false);
  const after = await t.waitFor(page, 'frames after showing the tab', (v) => v.frames >= during.frames + 3, 10000);
  check('the game carries on where it was when the tab shows again',
        after.time > during.time && after.time - during.time < 1.0 && after.scene === during.scene,
        `game time ${during.time} -> ${after.time}`);
}

async function playerRun(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'feast-web-profile-'));
  const context = await t.launchPersistent(profile);
  // Headless chromium lets any page play sound; a phone's browser keeps
  // audio suspended until a touch. Play the phone's rule.
  await context.addInitScript(() => {
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...a) {
        super(...a);
        this.suspend();
      }
    };
    // The phone's vibration motor, counted.
    window.feastVibrations = [];
    Object.defineProperty(navigator, 'vibrate', {
      configurable: true,
      value: (pattern) => window.feastVibrations.push(pattern) > 0,
    });
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    let lines = t.record(page);
    await t.open(page, url);
    let v = await t.waitFor(page, 'the start screen', (w) => w.startScreenUp, 30000);
    check('a first run starts at level 1', v.scene === 1 && v.caption === 'Level 1', JSON.stringify(v));
    const audioBefore = await page.evaluate(() => window.feast.audioState());
    await t.tapCanvas(page, v.startTap.canvas);
    await t.waitFor(page, 'the level to start', (w) => w.state === 'playing', 10000);
    const audioAfter = await page.evaluate(() => window.feast.audioState());
    check('the sound starts with the first touch', audioBefore === 'suspended' && audioAfter === 'running',
          `before ${audioBefore}, after ${audioAfter}`);

    v = await t.playLevel(page, () => hideAndShow(page));
    v = await t.waitFor(page, 'the completed screen', (w) => w.state === 'completed' && w.buttons.some((b) => b.label === 'NEXT'), 15000);
    check('level 1 is completed by touch', v.caption === 'Level 1', JSON.stringify(v));
    const vibrations = await page.evaluate(() => window.feastVibrations);
    check('each food taken gives one short vibration', vibrations.length === v.eaten && vibrations.every((ms) => ms === 20),
          `vibrations ${JSON.stringify(vibrations)} for ${v.eaten} foods`);
    const stats = await page.evaluate(() => window.feast.stats());
    console.log('frame cost over level 1 (ms, median / 95th percentile): logic ' +
                `${stats.logicMs.median} / ${stats.logicMs.p95}, rendering ${stats.renderMs.median} / ${stats.renderMs.p95}, ` +
                `whole frame ${stats.frameMs.median} / ${stats.frameMs.p95}; between frames ${stats.betweenFramesMs.median}; ` +
                `${stats.renderer.width}x${stats.renderer.height} on ${stats.renderer.graphics}`);

    // The button grows in; a player taps it once it stands at its size.
    v = await t.waitForStill(page, 'NEXT at its size', (w) => w.things.find((s) => s.kind === 'button' && s.name === 'NEXT'));
    await t.tapCanvas(page, v.buttons.find((b) => b.label === 'NEXT').canvas);
    v = await t.waitFor(page, 'level 2', (w) => w.scene === 2, 15000);
    await page.waitForFunction(() => !window.feast.savesPending(), null, { timeout: 10000 });
    await page.reload();
    await page.waitForFunction(() => window.feast && window.feast.view(), null, { timeout: 30000 });
    v = await t.waitFor(page, 'the start screen after the reload', (w) => w.startScreenUp, 30000);
    check('a reload resumes at the level reached', v.scene === 2 && v.caption === 'Level 2', JSON.stringify(v));
    await t.tapCanvas(page, v.buttons.find((b) => b.name === 'Haptics').canvas);
    await t.waitFor(page, 'haptics off', (w) => !w.haptics, 5000);
    await page.waitForFunction(() => !window.feast.savesPending(), null, { timeout: 10000 });
    await page.reload();
    await page.waitForFunction(() => window.feast && window.feast.view(), null, { timeout: 30000 });
    v = await t.waitFor(page, 'the start screen after the reload', (w) => w.startScreenUp, 30000);
    check('the haptics switch survives a reload', !v.haptics && v.sound && v.scene === 2, JSON.stringify(v));

    // A damaged saved entry: the game starts from the defaults with one warning.
    const corruptions = [
      ['an entry whose text is not the store', { text: '{"Level": 2, "Sc', mode: 33206 }],
      ['an entry that is not a file', { something: 'else' }],
    ];
    for (const [what, entry] of corruptions) {
      await page.evaluate((e) => new Promise((resolve, reject) => {
        const record = 'text' in e ? { timestamp: new Date(), mode: e.mode, contents: new TextEncoder().encode(e.text) }
                                   : { timestamp: new Date(), ...e };
        const open = indexedDB.open('/save');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
          tx.objectStore('FILE_DATA').put(record, '/save/store.json');
          tx.oncomplete = () => { open.result.close(); resolve(); };
          tx.onerror = () => reject(tx.error);
        };
      }), entry);
      lines.length = 0;
      await page.reload();
      await page.waitForFunction(() => window.feast && window.feast.view(), null, { timeout: 30000 });
      v = await t.waitFor(page, 'the start screen after the damage', (w) => w.startScreenUp, 30000);
      const warnings = lines.filter((l) => /unreadable/.test(l));
      check(`${what}: the defaults and one warning`, v.scene === 1 && warnings.length === 1,
            `level ${v.scene}, warnings: ${JSON.stringify(warnings)}`);
    }
    const errors = lines.filter((l) => /^pageerror|^error:|Aborted/.test(l));
    check('no errors in the page', errors.length === 0, JSON.stringify(errors));
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function botRun(base, browser) {
  const seed = 7, scene = 1;
  const sim = process.env.FEAST_SIM || path.join(t.root, 'build/release/feast-sim');
  const report = (lines) => lines.filter((l) => /^(result|hash): /.test(l)).join('\n');
  const expected = report(execFileSync(sim, ['--scene', String(scene), '--bot', 'good', '--seed', String(seed), '--hash'],
                                       { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).split('\n'));
  const context = await browser.newContext(t.phone);
  const page = await context.newPage();
  const lines = t.record(page);
  await t.open(page, `${base}?bot=good&seed=${seed}&scene=${scene}`);
  await page.waitForFunction(() => window.feast.view().finished, null, { timeout: 120000 });
  const got = report(lines);
  check('the page\'s bot gives feast-sim\'s result line and fingerprint', /^result: .*\nhash: \S+$/.test(got) && got === expected,
        `page:\n${got}\nfeast-sim:\n${expected}`);
  console.log(got);
  await context.close();
}

// What the page says when it cannot start, and that the cover stays until
// the game has drawn its first frame.
async function loading(base, browser) {
  const context = await browser.newContext(t.phone);
  const page = await context.newPage();
  await page.addInitScript(() => {
    new MutationObserver(() => {
      const cover = document.getElementById('cover');
      if (cover && cover.style.display === 'none' && window.feastCoverGoneAt === undefined)
        window.feastCoverGoneAt = performance.now();
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ['style'] });
  });
  await t.open(page, base);
  await page.waitForFunction(() => window.feastCoverGoneAt !== undefined, null, { timeout: 10000 });
  const at = await page.evaluate(() => ({ gone: window.feastCoverGoneAt,
                                          drawn: performance.getEntriesByName('feast-first-frame')[0].startTime }));
  check('the loading cover stays until the first frame is drawn', at.gone >= at.drawn,
        `cover gone at ${at.gone.toFixed(0)} ms, first frame at ${at.drawn.toFixed(0)} ms`);
  await context.close();

  const noWebGl2 = () => {
    delete window.WebGL2RenderingContext;
  };
  const noContext = () => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
    };
  };
  const failures = [
    ['without WebGL2', { init: noWebGl2 }, /needs WebGL2, which this browser does not offer/],
    ['when WebGL2 gives no context', { init: noContext }, /cannot start: Feast Live needs WebGL2, and this browser gives it none/],
    ['without game.data', { missing: 'game.data' }, /did not arrive: game\.data \(the server answered .Not Found.\)/],
    ['without game.wasm', { missing: 'game.wasm' }, /did not arrive: game\.wasm/],
    ['without game.js', { missing: 'game.js' }, /did not arrive: game\.js/],
    ['without game.data.js', { missing: 'game.data.js' }, /did not arrive: game\.data\.js/],
  ];
  for (const [what, how, says] of failures) {
    const c = await browser.newContext({ ...t.phone, serviceWorkers: 'block' });
    const p = await c.newPage();
    if (how.init) await p.addInitScript(how.init);
    if (how.missing) {
      await p.route((url) => url.pathname === '/' + how.missing,
                    (route) => route.fulfill({ status: 404, contentType: 'text/plain', body: 'not found' }));
    }
    await p.goto(base);
    await p.waitForFunction(() => document.getElementById('cover').className === 'failed', null, { timeout: 15000 })
      .catch(() => {});
    const text = await p.locator('#status').textContent();
    check(`${what} the page says what happened`, (await p.locator('#cover').isVisible()) && says.test(text), text);
    await c.close();
  }
}

function get(base, file, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(new URL(file, base), { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

// The server, asked as browsers ask.
async function host(base) {
  const build = JSON.parse(fs.readFileSync(path.join(t.buildDir, 'build.json'), 'utf8')).build;
  const size = (f) => fs.statSync(path.join(t.buildDir, f)).size;
  const br = 'gzip, deflate, br';
  const cases = [
    // file asked for, accepted encodings, status, type, encoding, cache
    ['', br, 200, 'text/html; charset=utf-8', 'br', 'no-cache'],
    [`game.wasm?v=${build}`, br, 200, 'application/wasm', 'br', 'public, max-age=31536000, immutable'],
    [`game.data?v=${build}`, 'gzip', 200, 'application/octet-stream', 'gzip', 'public, max-age=31536000, immutable'],
    [`game.js?v=${build}`, 'br;q=0, gzip', 200, 'text/javascript; charset=utf-8', 'gzip', 'public, max-age=31536000, immutable'],
    [`game.data.js?v=${build}`, '', 200, 'text/javascript; charset=utf-8', undefined, 'public, max-age=31536000, immutable'],
    [`sw.js?v=${build}`, br, 200, 'text/javascript; charset=utf-8', 'br', 'no-cache'],
    ['manifest.webmanifest', br, 200, 'application/manifest+json', 'br', 'no-cache'],
    ['icon-512.png', br, 200, 'image/png', undefined, 'no-cache'],
    ['game.wasm?v=0123456789abcdef', br, 404],  // another build's file is not here
    ['build.json', br, 404],
    ['../CMakeCache.txt', br, 404],
  ];
  for (const [file, accept, status, type, encoding, cache] of cases) {
    const r = await get(base, file, { 'Accept-Encoding': accept });
    const name = (file.replace(/\?.*/, '') || 'index.html');
    const sent = status === 200 ? size(name + (encoding ? '.' + { br: 'br', gzip: 'gz' }[encoding] : '')) : 0;
    const ok = r.status === status && (status !== 200 ||
      (r.headers['content-type'] === type && r.headers['content-encoding'] === encoding &&
       r.headers['cache-control'] === cache && r.body.length === sent));
    check(`the server: /${file} (accepting "${accept}")`, ok,
          `${r.status} ${JSON.stringify(r.headers)} with ${r.body.length} bytes, not ${status} ${type} ${encoding} ${cache}`);
  }
  const page = await get(base, '', { 'Accept-Encoding': br });
  const unpacked = zlib.brotliDecompressSync(page.body).equals(fs.readFileSync(path.join(t.buildDir, 'index.html')));
  const again = await get(base, '', { 'Accept-Encoding': br, 'If-None-Match': page.headers.etag });
  check('the server: the page unpacks to itself, and an unchanged page costs a 304', unpacked && again.status === 304,
        `unpacked ${unpacked}, again ${again.status}`);
}

// Taps the food the open request names and waits until the streamer has it.
async function eatOne(page) {
  const v = await t.waitFor(page, 'a request with its food on the table',
                            (w) => w.request && w.foods.some((f) => f.name === w.request), 15000);
  await t.tapCanvas(page, v.foods.find((f) => f.name === v.request).canvas);
  return t.waitFor(page, 'the streamer to eat', (w) => w.eaten >= 1, 10000);
}

async function startLevel(page) {
  await page.waitForFunction(() => window.feast && window.feast.view(), null, { timeout: 30000 });
  const v = await t.waitFor(page, 'the start screen', (w) => w.startScreenUp, 30000);
  await t.tapCanvas(page, v.startTap.canvas);
  return t.waitFor(page, 'the level to start', (w) => w.state === 'playing', 10000);
}

// The phone's app: installable; after one visit it starts and plays with the
// server gone; a new build (a changed scene) replaces the cached one whole.
async function app() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'feast-web-app-'));
  const site = path.join(scratch, 'site');
  fs.cpSync(t.buildDir, site, { recursive: true });
  let server = await t.serve(site);
  const asked = [];
  server.on('request', (req) => asked.push(req.url));
  const port = server.address().port;
  const base = `http://127.0.0.1:${port}/`;
  const context = await t.launchPersistent(path.join(scratch, 'profile'));
  const buildOf = () => JSON.parse(fs.readFileSync(path.join(site, 'build.json'), 'utf8')).build;
  // The page's cache holds one build, whole.
  const cached = (page) => page.evaluate(async () => {
    const names = await caches.keys();
    const files = names.length === 1 ? (await (await caches.open(names[0])).keys()).map((r) => r.url) : [];
    return { names, files };
  });
  // Until the build's worker is the active one and its cache is whole.
  const settled = async (page, build) => {
    const until = Date.now() + 30000;
    for (;;) {
      const state = await page.evaluate(async () => {
        const reg = await navigator.serviceWorker.getRegistration();
        return { active: !!(reg && reg.active), busy: !!(reg && (reg.installing || reg.waiting)) };
      });
      const c = await cached(page);
      if (state.active && !state.busy && c.names.length === 1 && c.names[0] === 'feast-' + build && c.files.length === 8) return;
      if (Date.now() > until) throw new Error(`build ${build} did not settle in the cache: ${JSON.stringify({ state, c })}`);
      await page.waitForTimeout(200);
    }
  };
  try {
    const page = context.pages()[0] || (await context.newPage());
    const lines = t.record(page);
    await t.open(page, base);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    check('the page is installable as an app', installabilityErrors.length === 0, JSON.stringify(installabilityErrors));
    const m = await cdp.send('Page.getAppManifest');
    const manifest = JSON.parse(m.data);
    const icons = await Promise.all(manifest.icons.map(async (icon) => {
      const png = (await get(base, icon.src)).body;  // width and height sit in the PNG's header
      return `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}=${icon.sizes}`;
    }));
    check('the manifest names the app, its look and its icons',
          m.errors.length === 0 && manifest.name === 'Feast Live' && manifest.short_name &&
          ['fullscreen', 'standalone'].includes(manifest.display) && manifest.orientation === 'portrait' &&
          manifest.theme_color && manifest.background_color &&
          icons.includes('192x192=192x192') && icons.includes('512x512=512x512'),
          JSON.stringify({ errors: m.errors, manifest, icons }));
    const first = buildOf();
    await settled(page, first);
    const twice = asked.filter((url, i) => /\?v=/.test(url) && asked.indexOf(url) !== i);
    check('keeping the game for offline costs no second download', twice.length === 0, JSON.stringify(asked));

    await server.stop();
    await page.reload();
    await startLevel(page);
    const ate = await eatOne(page);
    check('with the server gone, the game starts and plays from the cache', ate.eaten === 1, JSON.stringify(ate));

    // A new build: the pizza of level 1 stands elsewhere.
    const before = (await t.view(page)).foods.find((f) => f.name === 'Pizza');
    const content = path.join(scratch, 'content');
    fs.cpSync(path.join(t.root, 'content'), content, { recursive: true });
    const scene = path.join(content, 'levels', 'Level1.json');
    const moved = fs.readFileSync(scene, 'utf8').replace(/("food": "Pizza", "at": \[)-0\.12,/, '$1-0.2,');
    assert(moved !== fs.readFileSync(scene, 'utf8'), 'the pizza of level 1 is not where the test expects it');
    fs.writeFileSync(scene, moved);
    execFileSync('node', [path.join(t.root, 'web/pack.js'), '--build', path.dirname(t.buildDir), '--content', content,
                          '--atlas', path.join(t.root, 'build/release/font-atlas.bin'), '--site', site], { stdio: 'ignore' });
    const second = buildOf();
    assert(second !== first, 'the changed scene did not change the build\'s name');
    server = await t.serve(site, port);
    await page.reload();
    let v = await startLevel(page);
    let pizza = v.foods.find((f) => f.name === 'Pizza');
    check('online, the next visit has the new build', pizza && pizza.screen[0] < before.screen[0] - 5,
          `pizza at ${JSON.stringify(pizza && pizza.screen)}, before at ${JSON.stringify(before.screen)}`);
    await settled(page, second);
    const c = await cached(page);
    check('the new build replaced the old in the cache, whole',
          c.names.length === 1 && c.files.filter((f) => /\?v=/.test(f)).every((f) => f.endsWith('?v=' + second)),
          JSON.stringify(c));

    await server.stop();
    await page.reload();
    v = await startLevel(page);
    pizza = v.foods.find((f) => f.name === 'Pizza');
    check('offline again, the new build plays', pizza && pizza.screen[0] < before.screen[0] - 5 && (await eatOne(page)),
          JSON.stringify(pizza && pizza.screen));
    const errors = lines.filter((l) => /^pageerror|^error:|Aborted/.test(l));
    check('no errors in the page', errors.length === 0, JSON.stringify(errors));
  } finally {
    await context.close();
    await server.stop();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

// Phones upright and sideways, a small phone and a tablet. The game is 9:16,
// as large as the screen less its safe areas allows; sideways the free side
// asks to turn the phone. A tap at the start point starts the level at every
// size.
async function screens(base, browser) {
  const pictures = process.env.FEAST_WEB_PICTURES;
  const sizes = [
    // width, height, safe-area insets (a notch and a home bar), sideways
    [390, 844, { top: 47, bottom: 34 }, false],
    [844, 390, { left: 47, right: 47, bottom: 21 }, true],
    [820, 1180, {}, false],
    [360, 640, {}, false],
  ];
  for (const [width, height, insets, sideways] of sizes) {
    const context = await browser.newContext({ ...t.phone, viewport: { width, height }, deviceScaleFactor: 2 });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await t.open(page, base);
    await startLevel(page);
    const got = await page.evaluate(() => {
      const box = (id) => {
        const e = document.getElementById(id);
        const r = e.getBoundingClientRect();
        return { x: r.x, y: r.y, w: r.width, h: r.height, shown: getComputedStyle(e).display !== 'none', text: e.textContent };
      };
      return { canvas: box('canvas'), turn: box('turn'), cover: box('cover') };
    });
    const free = { x: insets.left || 0, y: insets.top || 0, w: width - (insets.left || 0) - (insets.right || 0),
                   h: height - (insets.top || 0) - (insets.bottom || 0) };
    const c = got.canvas;
    const inside = c.x >= free.x - 0.5 && c.y >= free.y - 0.5 && c.x + c.w <= free.x + free.w + 0.5 &&
                   c.y + c.h <= free.y + free.h + 0.5;
    const fills = Math.abs(c.w - free.w) < 1 || Math.abs(c.h - free.h) < 1;
    const shape = Math.abs(c.w / c.h - 540 / 960) < 0.01;
    const hint = got.turn;
    const hintOk = sideways ? hint.shown && /Turn your phone/.test(hint.text) && (hint.x >= c.x + c.w || hint.x + hint.w <= c.x)
                            : !hint.shown;
    check(`${width}x${height}: the game fills the safe area at 9:16${sideways ? ', with a hint to turn the phone' : ''}`,
          inside && fills && shape && hintOk && !got.cover.shown, JSON.stringify({ free, got }));
    if (pictures) {
      await page.waitForTimeout(2500);  // the chat's first cards
      const file = path.join(pictures, `web-${width}x${height}.png`);
      await page.screenshot({ path: file, scale: 'css' });
      console.log('picture: ' + file);
    }
    await context.close();
  }
}

(async () => {
  assert(fs.existsSync(path.join(t.buildDir, 'game.wasm')), 'no web build in ' + t.buildDir + ' (run scripts/web)');
  const server = await t.serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  let failed = false;
  try {
    await host(base);
    await playerRun(base);
    await app();
    const browser = await t.launch();
    try {
      await botRun(base, browser);
      await loading(base, browser);
      await screens(base, browser);
    } finally {
      await browser.close();
    }
  } catch (e) {
    console.error('FAIL: ' + e.message);
    failed = true;
  } finally {
    await server.stop();
  }
  if (!failed) console.log('PASS: the web game plays by touch on an emulated phone');
  process.exit(failed ? 1 : 0);
})();

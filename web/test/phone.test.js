// The web game in Debian's chromium, headless, as an emulated phone:
//  1. a player's run: taps to start, plays level 1 to the completed screen by
//     touch (hiding the tab on the way), taps NEXT, reloads and finds level 2;
//     a corrupt saved entry gives the defaults and one warning;
//  2. the simulator's bot in the page gives feast-sim's result line;
//  3. a browser without WebGL2 gets a message, not a blank page.
// Needs build-web/ (scripts/web) and FEAST_SIM (default build/release/feast-sim).
'use strict';
const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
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
    const audioBefore = await page.evaluate(() => AL.currentCtx && AL.currentCtx.audioCtx.state);
    await t.tapCanvas(page, v.startTap.canvas);
    await t.waitFor(page, 'the level to start', (w) => w.state === 'playing', 10000);
    const audioAfter = await page.evaluate(() => AL.currentCtx && AL.currentCtx.audioCtx.state);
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

async function noWebGl2(base, browser) {
  const context = await browser.newContext(t.phone);
  const page = await context.newPage();
  await page.addInitScript(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
    };
  });
  await page.goto(base);
  const text = await page.locator('#status').textContent();
  const shown = await page.locator('#cover').isVisible();
  check('without WebGL2 the page says so', shown && /needs WebGL2/.test(text), text);
  await context.close();
}

(async () => {
  assert(fs.existsSync(path.join(t.buildDir, 'game.wasm')), 'no web build in ' + t.buildDir + ' (run scripts/web)');
  const server = await t.serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  let failed = false;
  try {
    await playerRun(base);
    const browser = await t.launch();
    try {
      await botRun(base, browser);
      await noWebGl2(base, browser);
    } finally {
      await browser.close();
    }
  } catch (e) {
    console.error('FAIL: ' + e.message);
    failed = true;
  } finally {
    server.close();
  }
  if (!failed) console.log('PASS: the web game plays by touch on an emulated phone');
  process.exit(failed ? 1 : 0);
})();

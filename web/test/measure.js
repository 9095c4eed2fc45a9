// Measures the web game in headless chromium as an emulated phone (numbers
// for the README, never a pass or fail): the time from navigation to the
// first drawn frame and to the first interactive one (the start screen up,
// taking taps), as medians of several loads, and where the frames before
// the first tap spent their time; the frame cost over a level 1
// played by touch; and a picture of the page mid-level.
//   node web/test/measure.js [LOADS] [PICTURE.png]
'use strict';
const t = require('./lib');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

(async () => {
  const loads = Number(process.argv[2] || 7);
  const picture = process.argv[3];
  const server = await t.serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await t.launch();
  try {
    const drawn = [], interactive = [], main = [], logic = [], render = [], waits = [];
    for (let i = 0; i < loads; ++i) {
      const context = await browser.newContext(t.phone);
      const page = await context.newPage();
      await t.open(page, base);
      await page.waitForFunction(() => performance.getEntriesByName('feast-interactive').length > 0, null, { timeout: 30000 });
      const marks = await page.evaluate(() => ['feast-first-frame', 'feast-interactive', 'feast-main'].map((n) => performance.getEntriesByName(n)[0].startTime));
      drawn.push(marks[0]);
      interactive.push(marks[1]);
      main.push(marks[2]);
      // [logic, drawing, wait before the frame] of each frame until then.
      const frames = await page.evaluate(() => window.feast.stats().startFrames);
      const sum = (i) => frames.reduce((a, f) => a + f[i], 0);
      logic.push(sum(0));
      render.push(sum(1));
      waits.push(sum(2));
      await context.close();
    }
    const ms = (xs) => `median ${median(xs).toFixed(0)} ms (${xs.map((x) => x.toFixed(0)).join(', ')})`;
    console.log(`navigation to the first drawn frame: ${ms(drawn)}`);
    console.log(`navigation to the first interactive frame: ${ms(interactive)}`);
    console.log(`  of which: the game's code starts (downloaded, compiled) at ${median(main).toFixed(0)} ms; the frames until ` +
                `the first tap: game logic ${median(logic).toFixed(0)} ms, issuing the drawing ${median(render).toFixed(0)} ms, ` +
                `waiting for the browser between them ${median(waits).toFixed(0)} ms (medians)`);

    const context = await browser.newContext(t.phone);
    const page = await context.newPage();
    await t.open(page, base);
    const v = await t.waitFor(page, 'the start screen', (w) => w.startScreenUp, 30000);
    await t.tapCanvas(page, v.startTap.canvas);
    let pictured = !picture;
    await t.playLevel(page, async () => {
      if (pictured) return;
      pictured = true;
      await page.waitForTimeout(1200);  // the streamer chewing, the chat judging
      await page.screenshot({ path: picture });
      console.log('picture: ' + picture);
    });
    const s = await page.evaluate(() => window.feast.stats());
    const f = (x) => x.toFixed(1);
    console.log(`frame cost over level 1, ${s.frameMs.frames} frames (ms, median / 95th percentile / max):`);
    console.log(`  game logic ${f(s.logicMs.median)} / ${f(s.logicMs.p95)} / ${f(s.logicMs.max)}`);
    console.log(`  rendering  ${f(s.renderMs.median)} / ${f(s.renderMs.p95)} / ${f(s.renderMs.max)}`);
    console.log(`  together   ${f(s.frameMs.median)} / ${f(s.frameMs.p95)} / ${f(s.frameMs.max)}`);
    console.log(`  between animation frames ${f(s.betweenFramesMs.median)} / ${f(s.betweenFramesMs.p95)}`);
    console.log(`  drawn at ${s.renderer.width}x${s.renderer.height}, ${s.renderer.samples} samples, on ${s.renderer.graphics}`);
    await context.close();
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => {
  console.error('measure: ' + e.message);
  process.exit(1);
});

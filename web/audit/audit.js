// Audits the web game as phone browsers judge pages: Lighthouse (pinned in
// package.json) against Debian's chromium on its phone profile (a mid-range
// phone, slow 4G and a four times slower processor, simulated), the site
// served by the game's own server. Prints the four scores, the metrics and
// every audit that cost points; the goals are printed beside the scores,
// never a pass or fail (the performance score follows the machine's load).
//   node web/audit/audit.js [REPORT.json]
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { createServer } = require('../serve');

const site = process.env.FEAST_WEB_DIR || path.resolve(__dirname, '..', '..', 'build-web', 'site');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const goals = { performance: 90, accessibility: 95, 'best-practices': 95 };
// The page composited on the (software) GPU, as a phone's browser does. With
// chromium's default on a machine without a graphics card, software
// compositing, every WebGL frame is read back to the main thread, and each
// animation frame of the game counts as a long task for as long as it plays
// (FEAST_AUDIT_CHROME_FLAGS="--headless=new --enable-unsafe-swiftshader
// --no-sandbox" shows it).
const chromeFlags = process.env.FEAST_AUDIT_CHROME_FLAGS ||
  '--headless=new --enable-unsafe-swiftshader --use-angle=swiftshader --ignore-gpu-blocklist --no-sandbox';

(async () => {
  if (!fs.existsSync(path.join(site, 'build.json'))) throw new Error('no site in ' + site + ' (run scripts/web)');
  const report = process.argv[2] || path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'feast-audit-')), 'report.json');
  const server = createServer(site);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  try {
    await new Promise((resolve, reject) => {
      const lighthouse = spawn(process.execPath, [require.resolve('lighthouse/cli/index.js'), url, '--quiet',
        '--form-factor=mobile', '--only-categories=performance,accessibility,best-practices,seo',
        '--chrome-flags=' + chromeFlags,
        '--output=json', '--output-path=' + report], { env: { ...process.env, CHROME_PATH: chromium }, stdio: 'inherit' });
      lighthouse.on('exit', (code) => (code === 0 ? resolve() : reject(new Error('lighthouse exited with ' + code))));
    });
  } finally {
    server.close();
  }
  const r = JSON.parse(fs.readFileSync(report, 'utf8'));
  if (r.runtimeError) throw new Error('lighthouse: ' + r.runtimeError.message);
  console.log(`Lighthouse ${r.lighthouseVersion}, ${r.configSettings.formFactor} (${r.configSettings.throttlingMethod}d throttling), ` +
              `${r.environment.hostUserAgent.replace(/.*(Chrome\/\S+).*/, '$1')}, flags ${chromeFlags}`);
  for (const [id, c] of Object.entries(r.categories)) {
    const score = Math.round(c.score * 100);
    const goal = goals[id] ? `  (goal ${goals[id]}${score < goals[id] ? ', not met' : ''})` : '';
    console.log(`  ${c.title.padEnd(16)} ${String(score).padStart(3)}${goal}`);
  }
  console.log('metrics:');
  for (const id of ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift', 'speed-index']) {
    const a = r.audits[id];
    console.log(`  ${a.title.padEnd(26)} ${a.displayValue.padStart(8)}  (score ${Math.round(a.score * 100)})`);
  }
  // What cost points: audits with a weight in a category and less than full marks.
  console.log('what cost points:');
  let any = false;
  for (const c of Object.values(r.categories)) {
    for (const ref of c.auditRefs) {
      const a = r.audits[ref.id];
      if (!ref.weight || a.score === null || a.score >= 1) continue;
      any = true;
      console.log(`  ${c.title}: ${a.title}${a.displayValue ? ' (' + a.displayValue + ')' : ''}, score ${Math.round(a.score * 100)}, weight ${ref.weight}`);
    }
  }
  if (!any) console.log('  nothing');
  console.log('report: ' + report);
})().catch((e) => {
  console.error('audit: ' + e.message);
  process.exit(1);
});

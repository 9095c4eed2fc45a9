// Makes the web game's site, the folder a host serves, from the linked game
// (game.js, game.wasm) and the content:
//   node web/pack.js --build DIR --content DIR --atlas FILE [--site DIR]
// It packs the content and the font atlas into game.data (with its loader,
// game.data.js), copies the page, the manifest and the icons beside the
// game, names the build by the hash of its files, stamps that name into the
// page and the service worker, and writes every compressible file again
// gzipped (.gz) and brotli-compressed (.br) for the server to send as they are.
// The site goes to DIR/site unless --site names another folder.
'use strict';
const crypto = require('crypto');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const pageDir = __dirname;
const packager = process.env.FEAST_FILE_PACKAGER || '/usr/share/emscripten/tools/file_packager.py';
const zopfli = process.env.FEAST_ZOPFLI || '/usr/bin/zopfli';

// The files of a build, in the order the service worker fetches them. The
// page (index.html) is stamped with the build's name, so it is hashed last.
const gameFiles = ['game.js', 'game.wasm', 'game.data.js', 'game.data'];
const pageFiles = ['manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.json']);

function fail(text) {
  console.error('pack: ' + text);
  process.exit(1);
}

function args() {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!['build', 'content', 'atlas', 'site'].includes(key) || argv[i + 1] === undefined)
      fail(`unknown or incomplete argument "${argv[i]}" (it takes --build DIR --content DIR --atlas FILE [--site DIR])`);
    out[key] = path.resolve(argv[i + 1]);
  }
  for (const key of ['build', 'content', 'atlas']) if (!out[key]) fail('--' + key + ' is missing');
  out.site = out.site || path.join(out.build, 'site');
  return out;
}

// JSON without the whitespace between its tokens: the same document, number
// for number and string for string, a third smaller once compressed.
function minifyJson(text) {
  let out = '', inString = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (inString) {
      out += c;
      if (c === '\\') out += text[++i];
      else if (c === '"') inString = false;
    } else if (c === '"') {
      out += c;
      inString = true;
    } else if (!' \t\r\n'.includes(c)) {
      out += c;
    }
  }
  return out;
}

// The content as the game's file system gets it: the JSON files minified,
// the designers' notes (*.md) left out, everything else as it is.
function stageContent(from, to) {
  fs.rmSync(to, { recursive: true, force: true });
  for (const entry of fs.readdirSync(from, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile() || entry.name.endsWith('.md')) continue;
    const source = path.join(entry.path, entry.name), target = path.join(to, path.relative(from, source));
    fs.mkdirSync(path.dirname(target), { recursive: true });
    if (entry.name.endsWith('.json')) fs.writeFileSync(target, minifyJson(fs.readFileSync(source, 'utf8')));
    else fs.copyFileSync(source, target);
  }
}

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

function writeIfChanged(file, bytes) {
  if (fs.existsSync(file) && fs.readFileSync(file).equals(bytes)) return;
  fs.writeFileSync(file, bytes);
}

function main() {
  const o = args();
  for (const f of ['game.js', 'game.wasm'])
    if (!fs.existsSync(path.join(o.build, f))) fail(`${path.join(o.build, f)} is missing (link the game first)`);
  if (!fs.existsSync(o.atlas)) fail(`the font atlas ${o.atlas} is missing`);
  fs.mkdirSync(o.site, { recursive: true });

  // The content, packed for the game's file system; the loader fetches it
  // through the page's locateFile, so it carries the build's name too.
  const staged = path.join(o.build, 'content-packed');
  stageContent(o.content, staged);
  try {
    execFileSync('python3', [packager, 'game.data', '--preload', `${staged}@/content`, `${o.atlas}@/font-atlas.bin`,
                             '--js-output=game.data.js', '--no-node'],
                 { cwd: o.site, stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (e) {
    fail('packing the content failed: ' + String(e.stderr || e.message).trim());
  }
  // The packager tags each package with a random id (used only by a cache we
  // do not use): the data's own hash in its place keeps the same content the
  // same build.
  const loader = path.join(o.site, 'game.data.js');
  const dataHash = sha256(fs.readFileSync(path.join(o.site, 'game.data')));
  const h = dataHash;
  const uuid = `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20, 32)}`;
  const tagged = fs.readFileSync(loader, 'utf8').replace(/("package_uuid":\s*")[0-9a-f-]{36}"/, `$1${uuid}"`);
  fs.writeFileSync(loader, tagged);
  for (const f of ['game.js', 'game.wasm']) writeIfChanged(path.join(o.site, f), fs.readFileSync(path.join(o.build, f)));
  for (const f of pageFiles) writeIfChanged(path.join(o.site, f), fs.readFileSync(path.join(pageDir, f)));

  const digests = {};
  for (const f of [...gameFiles, ...pageFiles]) digests[f] = sha256(fs.readFileSync(path.join(o.site, f)));
  // The page and the worker as written, before their stamps, count too.
  for (const f of ['index.html', 'sw.js']) digests['web/' + f] = sha256(fs.readFileSync(path.join(pageDir, f)));
  const build = sha256(Object.entries(digests).map(([f, d]) => f + ' ' + d).join('\n')).slice(0, 16);

  const page = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8').replaceAll('@BUILD@', build);
  writeIfChanged(path.join(o.site, 'index.html'), Buffer.from(page));
  digests['index.html'] = sha256(Buffer.from(page));

  // What the service worker keeps for playing offline: the game's files under
  // the addresses the page asks for (with the build's name), the rest as is.
  const files = [...gameFiles.map((f) => f + '?v=' + build), ...pageFiles, 'index.html'].map((url) => ({
    url, sha256: digests[url.replace(/\?.*/, '')],
  }));
  const worker = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8')
    .replace("'@BUILD@'", JSON.stringify(build))
    .replace("'@FILES@'", JSON.stringify(files, null, 1));
  writeIfChanged(path.join(o.site, 'sw.js'), Buffer.from(worker));
  // The server's list: what it sends, and which build the addresses name.
  writeIfChanged(path.join(o.site, 'build.json'),
                 Buffer.from(JSON.stringify({ build, files: ['index.html', 'sw.js', ...gameFiles, ...pageFiles] }, null, 1) + '\n'));

  if (!fs.existsSync(zopfli)) fail(`${zopfli} is missing: the site's gzip copies are made by zopfli (apt-get install zopfli)`);
  for (const f of ['index.html', 'sw.js', ...gameFiles, ...pageFiles]) {
    if (!compressible.has(path.extname(f))) continue;
    const bytes = fs.readFileSync(path.join(o.site, f));
    // Zopfli's gzip is plain gzip, a twentieth smaller than zlib's best: it
    // takes seconds, once a build, and every phone that asks for gzip gains.
    writeIfChanged(path.join(o.site, f + '.gz'),
                   execFileSync(zopfli, ['--gzip', '-c', path.join(o.site, f)], { maxBuffer: 1 << 30 }));
    writeIfChanged(path.join(o.site, f + '.br'), zlib.brotliCompressSync(bytes, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }));
  }
  console.log(`pack: build ${build} in ${o.site}`);
}

main();

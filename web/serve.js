// Serves the web game's site (web/pack.js makes it) as a static host should:
// only the files of the build (build.json lists them), the precompressed
// copy the browser asks for (brotli, else gzip, else the file itself), the
// right types, and cache headers that suit each file:
//  - the game's files under their build's address (game.wasm?v=BUILD) never
//    change: a year, immutable; an address naming another build is not here;
//  - the page, the manifest and the icons keep their addresses from build to
//    build, and the service worker is checked on every visit whatever its
//    address: the browser asks again every time
//    (no-cache, with an ETag, so an unchanged file costs a 304).
//   node web/serve.js SITE [PORT] [ADDRESS]     (default 8080 on 127.0.0.1)
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// The encodings the request accepts (q > 0), as a set.
function accepted(header) {
  const out = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => /^\s*q=([\d.]+)/.exec(p)).find(Boolean);
    if (name && (!q || Number(q[1]) > 0)) out.add(name);
  }
  return out;
}

// What answers a request: the status, the headers and the file to send.
function answer(site, req) {
  const url = new URL(req.url, 'http://host');
  let name = decodeURIComponent(url.pathname).replace(/^\/+/, '');
  if (name === '') name = 'index.html';
  let build;
  try {
    build = JSON.parse(fs.readFileSync(path.join(site, 'build.json'), 'utf8'));
  } catch (e) {
    return { status: 503, headers: { 'Content-Type': 'text/plain; charset=utf-8' }, text: 'the site has no build.json (run scripts/web)\n' };
  }
  const version = url.searchParams.get('v');
  if (!build.files.includes(name) || (version !== null && version !== build.build))
    return { status: 404, headers: { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store' }, text: 'not found\n' };

  const file = path.join(site, name);
  const type = types[path.extname(name)] || 'application/octet-stream';
  const headers = { 'Content-Type': type, 'X-Content-Type-Options': 'nosniff' };
  // The service worker is looked at afresh on every visit, whatever its address.
  const immutable = version !== null && name !== 'sw.js';
  headers['Cache-Control'] = immutable ? 'public, max-age=31536000, immutable' : 'no-cache';
  let send = file;
  const precompressed = fs.existsSync(file + '.gz');
  if (precompressed) {
    headers['Vary'] = 'Accept-Encoding';
    const encodings = accepted(req.headers['accept-encoding']);
    if (encodings.has('br') && fs.existsSync(file + '.br')) {
      send = file + '.br';
      headers['Content-Encoding'] = 'br';
    } else if (encodings.has('gzip')) {
      send = file + '.gz';
      headers['Content-Encoding'] = 'gzip';
    }
  }
  const bytes = fs.readFileSync(send);
  // One tag per file and encoding: a cache must not answer a gzip request
  // with the brotli bytes.
  headers['ETag'] = '"' + crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 32) + '"';
  if (!immutable && req.headers['if-none-match'] === headers['ETag']) return { status: 304, headers };
  headers['Content-Length'] = String(bytes.length);
  return { status: 200, headers, bytes };
}

function createServer(site) {
  return http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' });
      res.end();
      return;
    }
    let a;
    try {
      a = answer(site, req);
    } catch (e) {
      a = { status: 500, headers: { 'Content-Type': 'text/plain; charset=utf-8' }, text: String(e.message) + '\n' };
    }
    res.writeHead(a.status, a.headers);
    res.end(req.method === 'HEAD' ? undefined : a.bytes || a.text);
  });
}

module.exports = { createServer, accepted };

if (require.main === module) {
  const site = path.resolve(process.argv[2] || path.join(__dirname, '..', 'build-web', 'site'));
  const port = Number(process.argv[3] || 8080);
  const address = process.argv[4] || '127.0.0.1';
  createServer(site).listen(port, address, () => {
    console.log(`Feast Live: http://${address === '0.0.0.0' ? 'THIS-MACHINE' : address}:${port}/ (Ctrl-C stops)`);
  });
}

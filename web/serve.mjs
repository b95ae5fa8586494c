// A small static server for the page: the files of one folder, with the
// cross-origin isolation headers the game's threads need (SharedArrayBuffer),
// on 127.0.0.1 unless --host names another address (a phone on the same
// network). GET and HEAD only; paths never leave the folder.
//
//   node web/serve.mjs --root build-web/page [--host ADDR] [--port N]
//
// Prints "serving http://ADDR:PORT/" once it listens (port 0: any free one).
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';

const args = process.argv.slice(2);
let root = null, host = '127.0.0.1', port = 8080;
for (let i = 0; i < args.length; ++i) {
  const a = args[i], v = args[i + 1];
  if (a === '--root' && v !== undefined) { root = v; ++i; }
  else if (a === '--host' && v !== undefined) { host = v; ++i; }
  else if (a === '--port' && v !== undefined && /^\d+$/.test(v) && Number(v) < 65536) { port = Number(v); ++i; }
  else { console.error(`serve: unknown or incomplete option '${a}' (--root DIR [--host ADDR] [--port N])`); process.exit(2); }
}
if (!root) { console.error('serve: --root DIR is needed'); process.exit(2); }
root = resolve(root);

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8',
  '.json': 'application/json', '.png': 'image/png', '.ico': 'image/x-icon',
};

const server = createServer((req, res) => {
  const headers = {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
    'Cross-Origin-Resource-Policy': 'same-origin',
    'Cache-Control': 'no-cache',
  };
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { ...headers, Allow: 'GET, HEAD' }).end();
    return;
  }
  let path;
  try {
    path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  } catch {
    res.writeHead(400, headers).end();
    return;
  }
  if (path.includes('\0')) { res.writeHead(400, headers).end(); return; }
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) { res.writeHead(404, headers).end(); return; }
  let st;
  try { st = statSync(file); } catch { st = null; }
  if (!st || !st.isFile()) { res.writeHead(404, headers).end('not found\n'); return; }
  res.writeHead(200, { ...headers, 'Content-Type': types[extname(file)] || 'application/octet-stream',
    'Content-Length': st.size });
  if (req.method === 'HEAD') { res.end(); return; }
  createReadStream(file).pipe(res);
});
server.on('error', (e) => { console.error(`serve: ${host}:${port}: ${e.message}`); process.exit(1); });
server.listen(port, host, () => {
  const a = server.address();
  const shown = a.family === 'IPv6' ? `[${a.address}]` : a.address;
  console.log(`serving http://${shown}:${a.port}/ (${root})`);
});
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => server.close(() => process.exit(0)));

// The page in a real browser (Debian's chromium, headless, software WebGL2),
// driven through the DevTools protocol as a player's finger would drive it:
//
// 1. touch: the page loads with empty storage and a phone's portrait window;
//    the test waits for the start screen, then plays an input trace by touch
//    (Input.dispatchTouchEvent: a press is a tap at the button's centre,
//    down/move/up a finger), each event once the game reaches its frame.
//    It checks the screens a player sees, in order (the loading bar, the
//    game's loading screen, start, play, level complete), the money counter
//    rising, the level's end, and that a screenshot of the ride is not blank;
//    and the sound: no audio before the first touch (the browser allows it
//    only after a gesture, and the test leaves that rule on), the device and
//    the browser's AudioContext running after it, the ride's cues played
//    (as many as the native sim of the same trace counts), both paused
//    while the page is hidden and running again when it shows.
// 2. trace: ?trace=URL makes the page replay a trace as `tillrider sim
//    --input` does; the JSON line it prints on the console must be the native
//    program's, byte for byte.
//
//   node web/tests/browser_test.mjs --page build-web/page --native build/tillrider
//        --traces tests/app/traces [--touch level_01_touch_win.txt] [--trace level_01_win.txt ...]
//        [--shots DIR] [--bench]
//
// Prints one line a check and "N passed, N failed" at the end; status 1 when
// one failed. --bench instead prints the browser's frame time of the heaviest
// moment of a ride against the native offscreen renderer's.
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import zlib from 'node:zlib';

const here = new URL('.', import.meta.url).pathname;
const args = process.argv.slice(2);
const opt = { page: null, native: null, traces: null, touch: 'level_01_touch_win.txt', trace: [], shots: null, npm: null, bench: false };
for (let i = 0; i < args.length; ++i) {
  const a = args[i].replace(/^--/, ''), v = args[i + 1];
  if (a === 'bench') { opt.bench = true; continue; }
  if (!(a in opt) || v === undefined) { console.error(`browser_test: unknown or incomplete option ${args[i]}`); process.exit(2); }
  if (a === 'trace') opt.trace.push(v); else opt[a] = v;
  ++i;
}
for (const k of ['page', 'native', 'traces', 'npm'])
  if (!opt[k]) { console.error(`browser_test: --${k} is needed`); process.exit(2); }
if (opt.trace.length === 0) opt.trace = ['level_01_win.txt', opt.touch];
const require = createRequire(join(resolve(opt.npm), 'node_modules', 'x.js'));
const puppeteer = require('puppeteer-core');

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok' : 'FAILED'} ${what}${detail ? ': ' + detail : ''}`);
  return ok;
}

// Serves the page folder (with the traces copied into it) on a free port.
async function startServer() {
  const traces = join(opt.page, 'traces');
  mkdirSync(traces, { recursive: true });
  for (const t of new Set([opt.touch, 'level_01_win.txt', ...opt.trace])) copyFileSync(join(opt.traces, t), join(traces, t));
  const proc = spawn(process.execPath, [join(here, '..', 'serve.mjs'), '--root', opt.page, '--port', '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((ok, fail) => {
    let text = '';
    proc.stdout.on('data', (d) => {
      text += d;
      const m = /serving (http:\S+)/.exec(text);
      if (m) ok(m[1]);
    });
    proc.on('exit', (c) => fail(new Error(`server exited with ${c}`)));
  });
  return { proc, url };
}

async function launch() {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist'],
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(page, fn, arg, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await page.evaluate(fn, arg);
    if (v) return v;
    if (Date.now() > end) {
      const state = await page.evaluate(() => JSON.stringify(window.tillrider)).catch(() => '?');
      if (opt.shots) {
        mkdirSync(opt.shots, { recursive: true });
        writeFileSync(join(opt.shots, 'stuck.png'), await page.screenshot({ type: 'png' }));
      }
      throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}; the page: ${state}`);
    }
    await sleep(15);
  }
}

function parseTrace(text) {
  const t = { width: 1080, height: 1920, events: [] };
  for (const raw of text.split('\n')) {
    const line = raw.replace(/#.*/, '').trim();
    if (!line) continue;
    const f = line.split(/\s+/);
    if (f[0] === 'screen') { t.width = Number(f[1]); t.height = Number(f[2]); continue; }
    if (!/^-?\d+$/.test(f[0])) continue;  // other header lines
    const frame = Number(f[0]);
    if (f[1] === 'press') t.events.push({ frame, kind: 'press', button: f[2] });
    else if (['down', 'move', 'up'].includes(f[1])) t.events.push({ frame, kind: f[1], x: Number(f[2]), y: Number(f[3]) });
  }
  return t;
}

// The RGB pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced).
function decodePng(png) {
  let at = 8, width = 0, height = 0;
  const idat = [];
  while (at < png.length) {
    const len = png.readUInt32BE(at), type = png.toString('ascii', at + 4, at + 8);
    if (type === 'IHDR') { width = png.readUInt32BE(at + 8); height = png.readUInt32BE(at + 12); }
    if (type === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bpp = (raw.length / height - 1) / width;
  const stride = width * bpp + 1;
  const out = Buffer.alloc(width * height * bpp);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * stride], row = y * width * bpp, up = row - width * bpp;
    for (let i = 0; i < width * bpp; ++i) {
      const x = raw[y * stride + 1 + i], a = i >= bpp ? out[row + i - bpp] : 0, b = y > 0 ? out[up + i] : 0,
        c = i >= bpp && y > 0 ? out[up + i - bpp] : 0;
      let v = x;
      if (filter === 1) v = x + a;
      else if (filter === 2) v = x + b;
      else if (filter === 3) v = x + ((a + b) >> 1);
      else if (filter === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v = x + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c); }
      out[row + i] = v & 255;
    }
  }
  return { width, height, at: (x, y) => { const i = (y * width + x) * bpp; return [out[i], out[i + 1], out[i + 2]]; } };
}

// A screenshot with more than a few colours and not one colour over most of it.
function notBlank(png) {
  const img = decodePng(png), colours = new Map();
  for (let y = 0; y < img.height; y += 4)
    for (let x = 0; x < img.width; x += 4) {
      const [r, g, b] = img.at(x, y), k = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
      colours.set(k, (colours.get(k) || 0) + 1);
    }
  let total = 0, most = 0;
  for (const n of colours.values()) { total += n; most = Math.max(most, n); }
  return { ok: colours.size > 20 && most < 0.8 * total, colours: colours.size, share: most / total };
}

// The share of black pixels in a column band of the screenshot.
function blackShare(img, x0, x1) {
  let black = 0, all = 0;
  for (let y = 0; y < img.height; y += 8)
    for (let x = x0; x < x1; x += 2) {
      const [r, g, b] = img.at(x, y);
      if (r + g + b < 24) ++black;
      ++all;
    }
  return black / all;
}

async function touchRun(browser, base) {
  const trace = parseTrace(readFileSync(join(opt.traces, opt.touch), 'utf8'));
  const page = await browser.newPage();
  // A phone held upright, 9:16 CSS pixels (at one pixel a CSS pixel for the
  // ride: software WebGL draws four times fewer; the reload below is at two).
  await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 1 });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  const cdp = await page.createCDPSession();
  // The page hidden or shown as a tab switch does it.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const started = Date.now();
  // Lockstep: each game frame waits for the touches of its frame (the gate).
  await page.goto(`${base}?lockstep`, { waitUntil: 'domcontentloaded' });
  const bar = await page.evaluate(() => !!document.querySelector('#loading .fill') && window.tillrider.phase);
  check(bar === 'download', 'touch: the loading bar shows while the game downloads', String(bar));
  await waitFor(page, () => window.tillrider.error || window.tillrider.screen === 'start', null, 120000, 'the start screen');
  check(!(await page.evaluate(() => window.tillrider.error)), 'touch: the page starts', await page.evaluate(() => window.tillrider.error));
  const loadSeconds = (Date.now() - started) / 1000;
  const layout = await page.evaluate(() => ({
    scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight,
    w: innerWidth, h: innerHeight, canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
    banner: document.body.innerText.toLowerCase().includes('emscripten'),
  }));
  check(layout.scrollW <= layout.w && layout.scrollH <= layout.h && !layout.banner,
    'touch: the page neither scrolls nor shows a banner', JSON.stringify(layout));

  const quiet = await page.evaluate(() => ({ audio: window.tillrider.audio, context: window.tillrider.audioContext }));
  check(quiet.audio === 'off' && quiet.context === 'none', 'touch: no audio before the first touch', JSON.stringify(quiet));

  const box = { w: layout.w, h: layout.h };
  // The trace's screen is the game's 9:16 view; the view fills this window.
  const toPage = (x, y) => ({ x: x * box.w / trace.width, y: box.h - y * box.h / trace.height });
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x: p.x, y: p.y, id: 1 }] });
  let shot = null, money = [];
  const rideStart = Date.now();
  const gate = (f) => page.evaluate((g) => { window.Module.tillriderGate = g; }, f);
  for (const e of trace.events) {
    await gate(e.frame);
    await waitFor(page, (f) => window.tillrider.frames >= f, e.frame, 300000, `game frame ${e.frame}`);
    if (e.kind === 'press') {
      const at = await waitFor(page, (name) => window.Module.ccall('tillrider_button_at', 'string', ['string'], [name]),
        e.button, 10000, `the button ${e.button}`);
      const [x, y] = at.split(' ').map(Number);
      await touch('touchStart', { x, y });
      await touch('touchEnd', { x, y });
    } else {
      await touch(e.kind === 'down' ? 'touchStart' : e.kind === 'move' ? 'touchMove' : 'touchEnd', toPage(e.x, e.y));
    }
    money.push(await page.evaluate(() => window.tillrider.handScore));
    if (process.env.TILLRIDER_WEB_DEBUG) console.log(JSON.stringify(e), await page.evaluate(() => JSON.stringify(window.tillrider)));
    if (!shot && e.frame >= 60) {
      await gate(400);
      await waitFor(page, () => window.tillrider.frames >= 400, null, 300000, "game frame 400");
      shot = await page.screenshot({ type: 'png' });
      money.push(await page.evaluate(() => window.tillrider.handScore));
    }
  }
  await gate(1e18);
  try {
    await waitFor(page, () => ['levelComplete', 'gameOver'].includes(window.tillrider.screen), null, 120000, 'the level\'s end');
  } catch (e) {
    if (opt.shots) writeFileSync(join(opt.shots, 'stuck.png'), await page.screenshot({ type: 'png' }));
    throw new Error(`${e.message}; the page: ${JSON.stringify(await page.evaluate(() => window.tillrider))}`);
  }
  const rideSeconds = (Date.now() - rideStart) / 1000;
  const st = await page.evaluate(() => window.tillrider);
  if (!shot) shot = await page.screenshot({ type: 'png' });
  if (opt.shots) {
    mkdirSync(opt.shots, { recursive: true });
    writeFileSync(join(opt.shots, 'ride.png'), shot);
    writeFileSync(join(opt.shots, 'end.png'), await page.screenshot({ type: 'png' }));
  }
  // Sound: the first touch opened the device; the ride's cues played.
  const nativeSounds = JSON.parse(execFileSync(opt.native, ['sim', '--input', join(opt.traces, opt.touch)], { encoding: 'utf8' })).sounds;
  const hear = () => page.evaluate(() => ({ audio: window.tillrider.audio, context: window.Module.SDL2 && window.Module.SDL2.audioContext
    ? window.Module.SDL2.audioContext.state : 'none', sounds: window.tillrider.sounds,
    // The loudest sample of the last buffer SDL handed the browser (the ride's music sounds on).
    peak: (() => {
      const b = window.Module.SDL2 && window.Module.SDL2.audio && window.Module.SDL2.audio.currentOutputBuffer;
      return b ? b.getChannelData(0).reduce((m, v) => Math.max(m, Math.abs(v)), 0) : -1;
    })() }));
  // One buffer (~20 ms) can fall on a quiet moment of the loop or of the
  // win's duck: look at the buffers of up to two seconds, keep the loudest.
  let heard = await hear();
  for (const end = Date.now() + 2000; heard.peak <= 0.001 && Date.now() < end; await sleep(25)) {
    const next = await hear();
    heard = { ...next, peak: Math.max(heard.peak, next.peak) };
  }
  check(heard.audio === 'running' && heard.context === 'running' && heard.peak > 0.001,
    'touch: after the first touch the audio runs and the mix reaches the browser',
    `device ${heard.audio}, AudioContext ${heard.context}, loudest buffer's peak ${heard.peak.toFixed(3)}`);
  check(heard.sounds.collect > 0 && heard.sounds.win === 1 && heard.sounds.collect === nativeSounds.collect,
    'touch: the ride\'s cues played (the collect ticks as the native sim counts them, the win)',
    `page ${JSON.stringify(heard.sounds)}, native ${JSON.stringify(nativeSounds)}`);
  // Hidden, the device pauses and the AudioContext is suspended; shown, both run again.
  const audioNow = () => page.evaluate(() => `${window.tillrider.audio}/${window.Module.SDL2.audioContext.state}`);
  await setHidden(true);
  await sleep(300);
  const hiddenAudio = await audioNow();
  await setHidden(false);
  await sleep(300);
  const shownAudio = await audioNow();
  check(hiddenAudio === 'paused/suspended' && shownAudio === 'running/running',
    'touch: the audio pauses while the page is hidden', `hidden ${hiddenAudio}, shown ${shownAudio}`);

  const order = st.screens.filter((s, i, a) => a.indexOf(s) === i);
  const want = ['loading', 'start', 'play', 'levelComplete'];
  check(JSON.stringify(order) === JSON.stringify(want), 'touch: the screens come in order', order.join(' > '));
  check(st.maxHandScore > 0 && money.some((m, i) => i > 0 && m > money[0]), 'touch: the money counter rises',
    `${money.join(', ')} (most ${st.maxHandScore})`);
  check(st.screen === 'levelComplete', 'touch: level 1 is won by touch', st.screen);
  const blank = notBlank(shot);
  check(blank.ok, 'touch: the ride\'s screenshot is not blank', `${blank.colours} colours, the commonest ${(blank.share * 100).toFixed(0)} %`);

  // Progress and settings are kept in IndexedDB: a reload starts on the next level.
  await sleep(1500);
  const stored = await page.evaluate(() => {
    try { return window.Module.FS.readFile('/libsdl/Tillrider/Tillrider/settings.json', { encoding: 'utf8' }); } catch (e) { return null; }
  });
  await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 2 });
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await waitFor(page, () => window.tillrider.error || window.tillrider.screen === 'start', null, 120000, 'the start screen after a reload');
  const again = await page.evaluate(() => ({ level: window.tillrider.level,
    text: (() => { try { return window.Module.FS.readFile('/libsdl/Tillrider/Tillrider/settings.json', { encoding: 'utf8' }); } catch (e) { return null; } })() }));
  check(stored !== null && again.text === stored && again.level === st.level + 1,
    'touch: the progress survives a reload (browser storage)', `level ${st.level} then ${again.level}, ${String(again.text).replace(/\s+/g, '')}`);
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  check(canvas[0] === 810 && canvas[1] === 1440, 'touch: the canvas is drawn at the device pixel ratio (2)', JSON.stringify(canvas));

  // A hidden page runs no frames; shown again, it goes on.
  await setHidden(true);
  await sleep(100);
  const f0 = await page.evaluate(() => window.tillrider.frames);
  await sleep(700);
  const f1 = await page.evaluate(() => window.tillrider.frames);
  await setHidden(false);
  await sleep(700);
  const f2 = await page.evaluate(() => window.tillrider.frames);
  check(f1 === f0 && f2 > f1, 'touch: the game pauses while the page is hidden', `frames ${f0}, hidden ${f1}, shown ${f2}`);

  // Another window shape: the 9:16 view stays, with bars beside it.
  await page.setViewport({ width: 720, height: 405, deviceScaleFactor: 1 });
  await sleep(800);
  const wide = decodePng(await page.screenshot({ type: 'png' }));
  const viewW = Math.round(405 * 9 / 16), side = Math.floor((720 - viewW) / 2);
  const left = blackShare(wide, 0, side - 4), middle = blackShare(wide, side + 10, side + viewW - 10);
  check(left > 0.95 && middle < 0.5, 'touch: a wide window shows the 9:16 view between bars',
    `black ${(left * 100).toFixed(0)} % beside, ${(middle * 100).toFixed(0)} % inside`);
  check(errors.length === 0, 'touch: no errors on the console', errors.slice(0, 3).join(' | '));
  console.log(`touch: loaded in ${loadSeconds.toFixed(1)} s, rode ${st.frames} game frames in ${rideSeconds.toFixed(1)} s`);
  await page.close();
}

// Analytics in the browser: the queue lives in the page's storage and goes
// out through fetch to ?analytics=URL. A collector on another port first
// refuses (the events stay queued, in IndexedDB), then, after a reload,
// accepts: the first visit's events arrive then (at least once), and the
// acknowledgement is kept in the storage too.
async function analyticsRun(browser, base) {
  const { createServer } = await import('node:http');
  let accept = false, refused = 0;
  const batches = [];
  const collector = createServer((req, res) => {
    const cors = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': 'Content-Type',
      'Access-Control-Allow-Methods': 'POST', 'Cross-Origin-Resource-Policy': 'cross-origin' };
    if (req.method === 'OPTIONS') { res.writeHead(204, cors).end(); return; }
    let body = '';
    req.on('data', (d) => { body += d; });
    req.on('end', () => {
      if (!accept) { ++refused; res.writeHead(503, cors).end(); return; }
      try { batches.push(JSON.parse(body)); } catch { batches.push({ bad: body }); }
      res.writeHead(200, { ...cors, 'Content-Type': 'application/json' }).end('{}');
    });
  });
  await new Promise((ok) => collector.listen(0, '127.0.0.1', ok));
  const url = `http://127.0.0.1:${collector.address().port}/collect`;
  const context = await browser.createBrowserContext();  // storage of its own
  const page = await context.newPage();
  await page.setViewport({ width: 270, height: 480, deviceScaleFactor: 1 });
  const readFile = (name) => page.evaluate((n) => {
    try { return window.Module.FS.readFile('/libsdl/Tillrider/Tillrider/' + n, { encoding: 'utf8' }); } catch (e) { return null; }
  }, name);
  try {
    await page.goto(`${base}?analytics=${encodeURIComponent(url)}`, { waitUntil: 'domcontentloaded' });
    await waitFor(page, () => window.tillrider.screen === 'start', null, 120000, 'the start screen');
    const end = Date.now() + 20000;
    while (refused === 0 && Date.now() < end) await sleep(50);
    await sleep(1500);  // the page writes its storage back to IndexedDB
    const queued = (await readFile('analytics.jsonl')) || '';
    const firstSession = (/"session":"([0-9a-f]+)"/.exec(queued) || [])[1];
    check(refused > 0 && queued.includes('"name":"app_open"'), 'analytics: refused uploads leave the events queued in the page\'s storage',
      `${refused} refused, ${queued.split('\n').filter(Boolean).length} lines queued`);
    accept = true;
    await page.goto(`${base}?analytics=${encodeURIComponent(url)}`, { waitUntil: 'domcontentloaded' });
    await waitFor(page, () => window.tillrider.screen === 'start', null, 120000, 'the start screen after a reload');
    const end2 = Date.now() + 20000;
    const sessions = () => new Set(batches.flatMap((b) => (b.events || []).map((e) => e.session)));
    while (!(firstSession && sessions().has(firstSession) && sessions().size >= 2) && Date.now() < end2) await sleep(50);
    check(firstSession && sessions().has(firstSession) && sessions().size >= 2,
      'analytics: after a reload the first visit\'s events arrive through fetch, then the new ones',
      `${batches.length} batches, sessions ${[...sessions()].map((s) => s.slice(0, 6)).join(' ')}`);
    await sleep(1500);
    const ack = await readFile('analytics.ack');
    const lastSeq = Math.max(0, ...batches.flatMap((b) => (b.events || []).map((e) => e.seq)));
    check(ack !== null && JSON.parse(ack).acked === lastSeq, 'analytics: the acknowledgement is kept in the page\'s storage',
      `${String(ack).trim()}, last seq sent ${lastSeq}`);
  } finally {
    await context.close();
    collector.close();
  }
}

async function traceRun(browser, base, name) {
  const native = execFileSync(opt.native, ['sim', '--input', join(opt.traces, name)], { encoding: 'utf8' }).trim();
  const page = await browser.newPage();
  const t = parseTrace(readFileSync(join(opt.traces, name), 'utf8'));
  await page.setViewport({ width: t.width / 4, height: t.height / 4, deviceScaleFactor: 1 });
  let line = null;
  const errors = [];
  page.on('console', (m) => {
    const text = m.text();
    if (text.startsWith('{') && line === null) line = text;
    if (m.type() === 'error') errors.push(text);
  });
  await page.goto(`${base}?trace=traces/${encodeURIComponent(name)}&steps=8`, { waitUntil: 'domcontentloaded' });
  await waitFor(page, () => window.tillrider.finished || window.tillrider.error, null, 300000, 'the end of the trace');
  await sleep(50);
  check(line === native, `trace ${name}: the page's summary is the native sim's`,
    line === native ? '' : `\n  page:   ${line}\n  native: ${native}\n  ${errors.slice(0, 3).join(' | ')}`);
  await page.close();
}

// The moment of the native frame_moment_bench, drawn in the page: prints
// "frame_ms browser_moment <median ms>".
async function benchRun(browser, base) {
  const page = await browser.newPage();
  await page.setViewport({ width: 270, height: 480, deviceScaleFactor: 1 });
  let line = null;
  page.on('console', (m) => { if (m.text().startsWith('frame_ms ')) line = m.text(); });
  await page.goto(`${base}?trace=traces/level_01_win.txt&seconds=26&steps=8&benchframes=60`, { waitUntil: 'domcontentloaded' });
  await waitFor(page, () => window.tillrider.finished || window.tillrider.error, null, 300000, 'the bench frames');
  await sleep(50);
  console.log(line || 'frame_ms browser_moment none');
  await page.close();
}

const server = await startServer();
const browser = await launch();
if (opt.bench) {
  try { await benchRun(browser, server.url); } finally { await browser.close(); server.proc.kill(); }
  process.exit(0);
}
try {
  await touchRun(browser, server.url);
  await analyticsRun(browser, server.url);
  for (const t of opt.trace) await traceRun(browser, server.url, t);
} catch (e) {
  check(false, 'browser run', e.stack || String(e));
} finally {
  await browser.close();
  server.proc.kill();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);

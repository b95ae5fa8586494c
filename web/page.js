// The page around the game: the loading bar (the wasm and the asset data
// download as one), the game's arguments from the page's address, the
// browser storage for the game's data folder (IndexedDB), no scrolling,
// zooming or selecting, and the status the game reports each frame
// (window.tillrider, read by the browser tests).
//
// Address parameters: ?trace=URL (an input trace drives the run and the
// summary is printed on the console), seconds=S, seed=N, analytics=URL
// (the analytics upload endpoint), ads=fill=F,latency=S,show=S, steps=N (trace
// frames a drawn frame), lockstep (a test's touches gate the game's frames).
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const status = window.tillrider = { phase: 'download', screens: [], screen: null, handScore: -1,
    maxHandScore: -1, level: -1, finished: false, frames: 0, error: null };
  const loading = document.getElementById('loading');
  const fill = loading.querySelector('.fill');
  const label = loading.querySelector('.label');
  const canvas = document.getElementById('canvas');

  // No page gestures: the finger belongs to the game.
  for (const type of ['touchstart', 'touchmove', 'touchend', 'gesturestart', 'dblclick', 'wheel'])
    document.addEventListener(type, (e) => { if (e.cancelable) e.preventDefault(); }, { passive: false });
  document.addEventListener('selectstart', (e) => e.preventDefault());
  // Full screen in portrait where the browser lets a tap ask for it.
  canvas.addEventListener('pointerdown', () => {
    if (!window.matchMedia('(pointer: coarse)').matches || document.fullscreenElement) return;
    const el = document.documentElement;
    if (el.requestFullscreen) el.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(() => {});
    }).catch(() => {});
  });

  function fail(text) {
    status.error = text;
    loading.className = 'error';
    label.textContent = text;
    console.error('tillrider page: ' + text);
  }

  // Download progress: the wasm (fetched here) and the data file (emscripten's).
  const progress = { wasm: [0, 0], data: [0, 0] };
  function showProgress() {
    const got = progress.wasm[0] + progress.data[0], total = progress.wasm[1] + progress.data[1];
    fill.style.width = (total > 0 ? Math.min(100, 100 * got / total) : 0) + '%';
  }

  let persistTimer = null;
  function persist() {
    if (persistTimer) return;
    persistTimer = setTimeout(() => {
      persistTimer = null;
      Module.FS.syncfs(false, (err) => { if (err) console.warn('tillrider page: storage: ' + err); });
    }, 100);
  }

  const args = ['--width', String(window.innerWidth), '--height', String(window.innerHeight)];
  for (const [name, flag] of [['seconds', '--seconds'], ['seed', '--seed'], ['steps', '--steps'], ['benchframes', '--bench-frames'], ['analytics', '--analytics-url'], ['ads', '--ads']])
    if (params.has(name)) args.push(flag, params.get(name));
  if (params.has('lockstep')) args.push('--lockstep');

  const Module = window.Module = {
    canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) { progress.data = [Number(m[1]), Number(m[2])]; showProgress(); }
    },
    instantiateWasm: (imports, done) => {
      fetchWithProgress('tillrider_page.wasm', progress.wasm).then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((r) => done(r.instance, r.module))
        .catch((e) => fail('cannot load the game (' + e + ')'));
      return {};
    },
    preRun: [() => {
      // The game's data folder (settings, progress, the analytics queue) is IndexedDB's.
      Module.FS.mkdir('/libsdl');
      Module.FS.mount(Module.IDBFS, {}, '/libsdl');
      Module.addRunDependency('storage');
      Module.FS.syncfs(true, (err) => {
        if (err) console.warn('tillrider page: storage: ' + err);
        Module.removeRunDependency('storage');
      });
      if (traceText !== null) Module.FS.writeFile('/trace.txt', traceText);
    }],
    onRuntimeInitialized: () => {
      status.phase = 'running';
      loading.className = 'done';
    },
    onAbort: (what) => fail('the game stopped (' + what + ')'),
    tillriderPersist: persist,
    tillriderReport: (screenName, handScore, level, finished, frames, pointerDown) => {
      status.pointerDown = pointerDown === 1;
      if (status.screen !== screenName) { status.screens.push(screenName); status.screen = screenName; }
      status.handScore = handScore;
      status.maxHandScore = Math.max(status.maxHandScore, handScore);
      status.level = level;
      status.finished = finished === 1;
      status.frames = frames;
    },
  };
  // What the queue writer and the settings wrote reaches IndexedDB every few
  // seconds too, and before the page goes away.
  setInterval(() => { if (Module.FS && status.phase === 'running') persist(); }, 5000);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && Module.FS && status.phase === 'running') Module.FS.syncfs(false, () => {});
  });

  async function fetchWithProgress(url, slot) {
    const r = await fetch(url);
    if (!r.ok) throw new Error(url + ': ' + r.status);
    const total = Number(r.headers.get('content-length')) || 0;
    if (!r.body || !total) return r.arrayBuffer();
    slot[1] = total;
    const reader = r.body.getReader();
    const chunks = [];
    let at = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      at += value.length;
      slot[0] = Math.min(at, total);
      showProgress();
    }
    const bytes = new Uint8Array(at);
    let off = 0;
    for (const c of chunks) { bytes.set(c, off); off += c.length; }
    return bytes.buffer;
  }

  let traceText = null;
  function start() {
    const s = document.createElement('script');
    s.src = 'tillrider_page.js';
    s.onerror = () => fail('cannot load the game script');
    document.body.appendChild(s);
  }
  if (params.has('trace')) {
    document.body.classList.add('trace');
    args.push('--trace', '/trace.txt');
    fetch(params.get('trace')).then((r) => {
      if (!r.ok) throw new Error(r.status);
      return r.text();
    }).then((text) => { traceText = text; start(); }).catch((e) => fail('cannot load the trace (' + e + ')'));
  } else {
    start();
  }
})();

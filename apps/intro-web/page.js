// The page's half of the intro, run ahead of the Emscripten glue and in its
// scope: it reads the URL parameters, supplies the program and images.dat,
// draws the refreshes on the canvas, feeds key presses and visibility
// changes to the program, and shows a message when something fails.
//
// (No destructuring here: the glue's minifier of this Emscripten version
// drops destructuring declarations.)
//
// Its state is window.intro, for the people and tools that look at a run:
//   state       'loading', 'running', 'key-wait', 'ended', 'stopped' (the
//               deterministic mode holds its refresh) or 'failed'
//   refreshes   refreshes taken so far (real-time runs)
//   takenAt, lateness, crcs
//               per refresh: the page time (ms) it was handed over, how late
//               its retrace wait woke (ns), the CRC-32 of its record
//   computeMs   deterministic mode: milliseconds from the program's start
//               until it stopped
//   keyWaitAfter
//               refreshes taken when the show reached its key wait
//   console     what the program wrote to standard output
//   exitCode, error
// The title ends with "[refresh N]" once the deterministic mode has stopped
// at refresh N, and with "- press a key" while the show waits for its key.

var IntroPage = (function () {
  const kTitle = 'Krandolite intro';
  const kRecordBytes = 64000 + 768;
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const messageBox = document.getElementById('message');

  const intro = {
    state: 'loading',
    machine: params.get('machine'),
    stopAt: params.get('stopAt'),
    refreshes: 0,
    takenAt: [],
    lateness: [],
    crcs: [],
    computeMs: null,
    console: '',
    exitCode: null,
    error: null,
  };
  window.intro = intro;

  let ready = false;     // the program is running: its exports may be called
  let runStart = 0;
  const errorLines = [];  // the program's standard error

  // ---- Failure --------------------------------------------------------------

  // Shows what went wrong instead of the canvas. The first failure is the
  // one shown; what follows from it is left out.
  function fail(text) {
    if (intro.state === 'failed') return;
    intro.state = 'failed';
    intro.error = text;
    document.title = kTitle + ' - error';
    canvas.hidden = true;
    messageBox.textContent = '';
    const heading = document.createElement('h1');
    heading.textContent = 'The intro cannot play';
    const body = document.createElement('pre');
    body.textContent = text;
    messageBox.append(heading, body);
    messageBox.hidden = false;
  }

  window.addEventListener('error', (event) => fail('The page failed: ' + event.message));
  window.addEventListener('unhandledrejection', (event) =>
    fail('The page failed: ' + (event.reason && event.reason.message || event.reason)));

  // ---- The program and its data ----------------------------------------------

  // CRC-32 as zip and PNG compute it.
  const crcTable = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c >>> 0;
  }
  function crc32(bytes) {
    let crc = 0xffffffff;
    for (let i = 0; i < bytes.length; ++i) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
  }

  // The build puts an element into the page for each blob (the program,
  // images.dat) that carries its size and CRC-32 and, in the self-contained
  // page, its bytes in base64; the site's page has only that of images.dat,
  // empty. This checks bytes against what the build recorded: a message,
  // or null.
  function checkBlob(element, name, bytes) {
    const size = Number(element.dataset.bytes);
    const crc = parseInt(element.dataset.crc32, 16);
    const got = crc32(bytes);
    if (bytes.length === size && got === crc) return null;
    return name + ' is damaged: it should be ' + size + ' bytes with CRC-32 ' +
        crc.toString(16).padStart(8, '0') + ', and it is ' + bytes.length + ' bytes with CRC-32 ' +
        got.toString(16).padStart(8, '0') + '.';
  }

  function decodeEmbedded(element, name) {
    let text;
    try {
      text = atob(element.textContent);
    } catch (e) {
      return {problem: name + ' is damaged: the page\'s copy of it is not valid base64.'};
    }
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    const problem = checkBlob(element, name, bytes);
    return problem ? {problem} : {bytes};
  }

  const wasmElement = document.getElementById('intro-wasm');
  if (wasmElement) {
    const wasm = decodeEmbedded(wasmElement, 'The program in this page');
    if (wasm.problem) {
      fail(wasm.problem);
      Module.instantiateWasm = () => ({});  // never started
    } else {
      Module.wasmBinary = wasm.bytes;
    }
  } else if (location.protocol === 'file:') {
    fail('This is the page for a web server: it fetches its program and images.dat from beside ' +
         'it, which a browser does not do for a page opened from disk. Serve its folder, or open ' +
         'the self-contained intro.html instead.');
    Module.instantiateWasm = () => ({});
  }

  // images.dat goes into the program's file system before it starts: from
  // the page itself, or fetched from beside the page. The program does not
  // start without it.
  function loadImagesDat() {
    const element = document.getElementById('images-dat');
    addRunDependency('images.dat');
    if (element.textContent.trim() !== '') {
      const data = decodeEmbedded(element, 'images.dat');
      if (data.problem) return fail(data.problem);
      FS.writeFile('/images.dat', data.bytes);
      removeRunDependency('images.dat');
      return;
    }
    fetch('images.dat')
      .then((response) => {
        if (!response.ok) throw new Error('the server answered ' + response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      })
      .then((buffer) => {
        const bytes = new Uint8Array(buffer);
        const problem = checkBlob(element, 'images.dat', bytes);
        if (problem) return fail(problem);
        FS.writeFile('/images.dat', bytes);
        removeRunDependency('images.dat');
      })
      .catch((error) => fail('images.dat could not be read from beside the page (' + error.message +
                             '). It belongs in the same folder as this page on the server.'));
  }

  Module.arguments = [];
  if (intro.machine !== null) Module.arguments.push('--machine', intro.machine);
  if (intro.stopAt !== null) Module.arguments.push('--stop-at', intro.stopAt);
  Module.preRun = [loadImagesDat];
  Module.print = (text) => console.log(text);
  Module.printErr = (text) => {
    errorLines.push(text);
    console.error(text);
  };
  Module.onAbort = (what) => fail('The program stopped: ' + what);
  Module.onRuntimeInitialized = () => {
    ready = true;
    runStart = performance.now();
    if (intro.state === 'loading') intro.state = 'running';
    reportVisibility();
  };

  // ---- Drawing ---------------------------------------------------------------

  // The picture is shown at 4:3, as large as the page allows, centred on
  // black, and scaled as the window scales it: first by the smallest whole
  // factor that makes it at least as large as the shown rectangle, without
  // smoothing (into the canvas itself), then down to that rectangle with
  // smoothing (by the browser, which shows the canvas at that size), so
  // the pixels stay crisp and even. The deterministic mode instead leaves
  // the canvas at 320x200 holding the refresh itself.
  const kMaxPrescale = 8;
  const source = document.createElement('canvas');  // the picture at its own size
  const context = canvas.getContext('2d', {alpha: false});
  let shown = {x: 0, y: 0, w: 320, h: 240};  // where the picture goes, in device pixels
  let picture = null;   // {pixels, width, height, palette} of what is shown
  let converted = false;
  let drawPending = false;
  let exact = false;    // the deterministic mode's 320x200 canvas
  let lastRefresh = null;  // the record of the last refresh drawn

  function letterbox(width, height) {
    let w = width, h = height;
    if (width * 3 > height * 4) w = Math.min(width, Math.floor((height * 4 + 1) / 3));
    else h = Math.min(height, Math.floor((width * 3 + 2) / 4));
    return {x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), w, h};
  }

  function toImage(target, pixels, width, height, palette) {
    const image = target.createImageData(width, height);
    const rgba = image.data;
    const colours = new Uint8Array(256 * 3);
    for (let i = 0; i < colours.length; ++i) colours[i] = (palette[i] << 2) | (palette[i] >> 4);
    for (let i = 0, o = 0; i < width * height; ++i, o += 4) {
      const c = pixels[i] * 3;
      rgba[o] = colours[c];
      rgba[o + 1] = colours[c + 1];
      rgba[o + 2] = colours[c + 2];
      rgba[o + 3] = 255;
    }
    return image;
  }

  // Places the canvas on whole device pixels.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const page = document.documentElement;
    shown = letterbox(Math.round(page.clientWidth * ratio), Math.round(page.clientHeight * ratio));
    canvas.style.left = shown.x / ratio + 'px';
    canvas.style.top = shown.y / ratio + 'px';
    canvas.style.width = shown.w / ratio + 'px';
    canvas.style.height = shown.h / ratio + 'px';
    scheduleDraw();
  }

  function clear() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
  }

  function same(a, b) {
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  function show(pixels, width, height, palette) {
    picture = {pixels, width, height, palette};
    converted = false;
    scheduleDraw();
  }

  function scheduleDraw() {
    if (drawPending || exact || !picture) return;
    drawPending = true;
    requestAnimationFrame(draw);
  }

  function draw() {
    drawPending = false;
    if (!picture || exact) return;
    const width = picture.width, height = picture.height;
    if (!converted) {
      if (source.width !== width || source.height !== height) {
        source.width = width;
        source.height = height;
      }
      const sourceContext = source.getContext('2d', {alpha: false});
      sourceContext.putImageData(toImage(sourceContext, picture.pixels, width, height, picture.palette), 0, 0);
      converted = true;
    }
    const factor = Math.max(1, Math.min(kMaxPrescale,
        Math.max(Math.ceil(shown.w / width), Math.ceil(shown.h / height))));
    if (canvas.width !== width * factor || canvas.height !== height * factor) {
      canvas.width = width * factor;
      canvas.height = height * factor;
    }
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, canvas.width, canvas.height);
  }

  window.addEventListener('resize', layout);
  layout();
  clear();

  // ---- Full screen, keys, visibility -----------------------------------------

  function toggleFullscreen() {
    const page = document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (page.requestFullscreen) page.requestFullscreen().catch(() => {});
  }
  window.addEventListener('dblclick', toggleFullscreen);

  // Keys whose browser default (moving the focus) would get in the way.
  const kKeptFromBrowser = new Set(['Tab', ' ', 'Backspace', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight']);
  let keyWaiters = [];

  window.addEventListener('keydown', (event) => {
    if (!ready || event.isComposing) return;
    const modifiers = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) |
        (event.getModifierState && event.getModifierState('AltGraph') ? 4 : 0);
    stringToUTF8(event.key, Module._PageKeyValue(), 64);
    const toggles = Module._PageKeyPressed(modifiers, event.repeat ? 1 : 0);
    if (toggles) toggleFullscreen();
    if (toggles || kKeptFromBrowser.has(event.key)) event.preventDefault();
    const waiters = keyWaiters;
    keyWaiters = [];
    waiters.forEach((wake) => wake());
  });

  let shownWaiters = [];
  function reportVisibility() {
    if (ready) Module._PageVisibilityChanged(document.hidden ? 1 : 0, performance.now());
    if (!document.hidden) {
      const waiters = shownWaiters;
      shownWaiters = [];
      waiters.forEach((wake) => wake());
    }
  }
  document.addEventListener('visibilitychange', reportVisibility);

  // ---- Waiting ---------------------------------------------------------------

  // A task of its own through a message channel: no timer clamping, and
  // a timer set from it is not nested in the timers before it (browsers
  // hold nested timers to 4 ms at least).
  const channel = new MessageChannel();
  const taskQueue = [];
  channel.port1.onmessage = () => taskQueue.shift()();
  function nextTask() {
    return new Promise((resolve) => {
      taskQueue.push(resolve);
      channel.port2.postMessage(0);
    });
  }

  let lastResume = 0;
  function resumed() {
    lastResume = performance.now();
  }

  // ---- What the program calls ------------------------------------------------

  return {
    // Timers wake up late by a millisecond or so (and now and then early):
    // the timer is set to wake a millisecond before the instant, and the
    // rest is spent yielding a task at a time until it has passed.
    waitMs(ms) {
      const target = performance.now() + ms;
      const early = 1;
      const spin = () => performance.now() >= target ? undefined : nextTask().then(spin);
      const timer = ms > early ? nextTask().then(() => new Promise((resolve) => setTimeout(resolve, ms - early)))
                               : Promise.resolve();
      return timer.then(spin).then(resumed);
    },
    whenShown() {
      if (!document.hidden) return Promise.resolve().then(resumed);
      return new Promise((resolve) => shownWaiters.push(resolve)).then(resumed);
    },
    yieldDue() {
      return performance.now() - lastResume > 50;
    },
    yieldNow() {
      return nextTask().then(resumed);
    },
    nextKeyPress() {
      return new Promise((resolve) => keyWaiters.push(resolve)).then(resumed);
    },

    modeChanged(mode) {
      if (mode === 0x13) {
        picture = lastRefresh = null;
        clear();  // black until the first refresh
      }
    },
    refresh(index, record, lateness, crc) {
      intro.refreshes = index + 1;
      intro.takenAt.push(performance.now());
      intro.lateness.push(lateness);
      intro.crcs.push(crc >>> 0);
      // A refresh like the one before it (a held picture) is not drawn again.
      const bytes = HEAPU8.subarray(record, record + kRecordBytes);
      if (lastRefresh && same(lastRefresh, bytes)) return;
      lastRefresh = bytes.slice();
      show(lastRefresh.subarray(0, 64000), 320, 200, lastRefresh.subarray(64000));
    },
    stopped(index, record) {
      intro.computeMs = performance.now() - runStart;
      exact = true;
      canvas.width = 320;
      canvas.height = 200;
      canvas.classList.add('exact');
      const copy = HEAPU8.slice(record, record + kRecordBytes);
      context.putImageData(toImage(context, copy.subarray(0, 64000), 320, 200, copy.subarray(64000)), 0, 0);
      layout();
      intro.state = 'stopped';
      document.title = kTitle + ' [refresh ' + index + ']';
    },
    noSuchRefresh(stopAt, refreshes) {
      fail('There is no refresh ' + stopAt + ' to stop at: the show on this machine has ' + refreshes +
           ' refreshes, 0 to ' + (refreshes - 1) + ', before it waits for its key.');
    },
    text(pixels, width, height, palette) {
      show(HEAPU8.slice(pixels, pixels + width * height), width, height, HEAPU8.slice(palette, palette + 768));
    },
    console(text, length) {
      intro.console += String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length));
    },
    keyWait(refreshes) {
      intro.state = 'key-wait';
      intro.keyWaitAfter = refreshes;
      document.title = kTitle + ' - press a key';
    },
    ended(code) {
      intro.exitCode = code;
      if (code !== 0) {
        fail(errorLines.length ? errorLines.join('\n') : 'The program ended with exit code ' + code + '.');
        return;
      }
      if (intro.state === 'failed') return;
      intro.state = 'ended';
      document.title = kTitle + ' - ended (exit code 0)';
      console.log('intro: exit code 0');
    },
  };
})();

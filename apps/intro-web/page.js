// The page's half of the intro, run ahead of the Emscripten glue and in its
// scope: it reads the URL parameters, supplies the program and images.dat,
// draws the refreshes on the canvas, feeds key presses, taps and visibility
// changes to the program, and shows a message when something fails.
//
// Failures: an error of the program (its wasm trapping or aborting, an
// exception in this file's code or anywhere the program runs from) stops
// the program for good and says so in place of the canvas. An error thrown
// by any other script on the page (an extension, a host page's own code)
// is none of the program's and leaves the show running; it is only
// counted, in intro.foreignErrors. The page's own failures (its program or
// pictures damaged, missing or cut short) are its own, told as messages.
//
// (No destructuring here: the glue's minifier of this Emscripten version
// drops destructuring declarations.)
//
// Its state is window.intro, for the people and tools that look at a run:
//   state       'loading', 'running', 'paused', 'key-wait', 'ended',
//               'stopped' (the deterministic mode holds its refresh) or
//               'failed'
//   refreshes   refreshes taken so far (real-time runs)
//   takenAt, lateness, crcs
//               per refresh: the page time (ms) it was handed over, how late
//               its retrace wait woke (ns), the CRC-32 of its picture as RGB
//               (of the frame intro-capture --rgb writes for it)
//   computeMs   deterministic mode: milliseconds from the program's start
//               until it stopped
//   keyWaitAfter
//               refreshes taken when the show reached its key wait
//   console     what the program wrote to standard output
//   exitCode, error
//   foreignErrors
//               errors thrown by other scripts on the page
// The title ends with "[refresh N]" once the deterministic mode has stopped
// at refresh N, with "- paused ..." while paused, and with "- press a key
// or tap" while the show waits for its key.

var IntroPage = (function () {
  const kTitle = 'Krandolite intro';
  const kWidth = 320, kHeight = 200;
  const kRgbBytes = kWidth * kHeight * 3;
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const consoleText = document.getElementById('console');

  const intro = {
    state: 'loading',
    machine: params.get('machine'),
    stopAt: params.get('stopAt'),
    look: params.get('look'),
    refreshes: 0,
    takenAt: [],
    lateness: [],
    crcs: [],
    computeMs: null,
    console: '',
    exitCode: null,
    error: null,
    foreignErrors: 0,
  };
  window.intro = intro;

  let ready = false;     // the program is running: its exports may be called
  let runStart = 0;
  const errorLines = [];  // the program's standard error

  // ---- Failure --------------------------------------------------------------

  // Shows what went wrong instead of the canvas. The first failure is the
  // one shown; what follows from it is left out.
  function fail(text, details) {
    if (intro.state === 'failed') return;
    if (intro.state === 'key-wait') showHint('');
    intro.state = 'failed';
    intro.error = text + (details ? '\n' + details : '');
    document.title = kTitle + ' - error';
    IntroShell.show('The intro cannot play', text, details);
  }

  // What a thrown value says, for the message.
  function describe(error) {
    if (error && typeof error === 'object' && error.message) return error.message;
    return String(error);
  }

  // An error of the program: it stops (the glue's abort ends every wait and
  // call into it for good) and the page says so.
  let explanation = null;  // the program's own words on why it ended
  function programFailed(error) {
    if (ABORT) return;
    try {
      abort(describe(error));
    } catch (e) {
      // abort throws to unwind its caller; here it has done its work.
    }
  }
  Module.onAbort = (what) => fail('The intro stopped because of an error in its program. ' +
                                  'Reload the page to start it again.', describe(what));

  // Runs an event handler or callback of the program; what it throws is
  // the program's error.
  function guarded(f) {
    return function () {
      try {
        return f.apply(this, arguments);
      } catch (error) {
        programFailed(error);
      }
    };
  }

  // The glue ends main() with this when the program's first run returns
  // or throws: an exit status is the normal way, anything else a failure.
  Module.quit = (status, thrown) => {
    if (!(thrown && thrown.name === 'ExitStatus')) programFailed(thrown);
    throw thrown;
  };

  // Every later stretch of the program runs when one of its waits ends: the
  // glue resumes it from the promise of that wait, and what it throws
  // then is caught here (rather than left to the page as an unhandled
  // rejection, which could be anyone's).
  function catchResumedErrors() {
    Asyncify.handleAsync = (startAsync) => Asyncify.handleSleep((wakeUp) => {
      startAsync().then(wakeUp).catch(programFailed);
    });
  }

  // What reaches the page itself is another script's: counted, and shown
  // in the console by the browser as usual.
  window.addEventListener('error', () => { intro.foreignErrors++; });
  window.addEventListener('unhandledrejection', () => { intro.foreignErrors++; });

  // ---- The program and its data ----------------------------------------------

  // CRC-32 as zip and PNG compute it (hw::Crc32, src/hw/picture.h).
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
  // page, its bytes compressed (zlib) in base64; the site's page has them
  // empty and fetches the files from beside it. Each blob comes as a
  // promise of its bytes, checked against what the build recorded, which
  // fails with a message (damaged: what is damaged; remedy: what to do) and
  // its details.
  class Problem {
    constructor(text, details) {
      this.text = text;
      this.details = details;
    }
  }
  function checked(element, damaged, remedy, bytes) {
    const size = Number(element.dataset.bytes);
    const crc = parseInt(element.dataset.crc32, 16);
    const got = crc32(bytes);
    if (bytes.length === size && got === crc) return bytes;
    throw new Problem(damaged + ': the bytes differ from those the page was built with. ' + remedy,
                      'expected ' + size + ' bytes with CRC-32 ' + crc.toString(16).padStart(8, '0') +
                          ', found ' + bytes.length + ' bytes with CRC-32 ' +
                          got.toString(16).padStart(8, '0'));
  }

  const kDownloadAgain = 'Download the page again.';
  function embedded(element, damaged) {
    let packed;
    try {
      const text = atob(element.textContent);
      packed = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) packed[i] = text.charCodeAt(i);
    } catch (e) {
      return Promise.reject(new Problem(damaged + ': the page\'s copy is garbled. ' + kDownloadAgain,
                                        'not valid base64'));
    }
    const unpacked = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Response(unpacked).arrayBuffer().then(
        (buffer) => checked(element, damaged, kDownloadAgain, new Uint8Array(buffer)),
        (error) => {
          throw new Problem(damaged + ': the page\'s copy is garbled. ' + kDownloadAgain, describe(error));
        });
  }

  function beside(element, name, what) {
    const remedy = 'Put the ' + name + ' built with the page beside it.';
    return fetch(name)
      .then((response) => {
        if (!response.ok) throw new Error('the server answered ' + response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      })
      .then((buffer) => checked(element, 'The ' + what + ' beside this page (' + name + ') ' +
                                (what === 'pictures' ? 'are' : 'is') + ' damaged', remedy,
                                new Uint8Array(buffer)),
            (error) => {
              throw new Problem('The page could not fetch its ' + what + ' from the server. The ' + what +
                                ' (' + name + ') belong in the same folder as this page on the server.',
                                name + ': ' + describe(error));
            });
  }

  function blob(id, name, what) {
    const element = document.getElementById(id);
    if (element.textContent.trim() !== '') {
      return embedded(element, 'The ' + what + ' in this page ' + (what === 'pictures' ? 'are' : 'is') +
                      ' damaged');
    }
    if (location.protocol === 'file:') {
      return Promise.reject(new Problem(
          'This is the page for a web server: it fetches its program and pictures from beside ' +
          'it, which a browser does not do for a page opened from disk. Put its folder on a web ' +
          'server, or open the self-contained intro.html instead.'));
    }
    return beside(element, name, what);
  }

  // A blob that fails is the page's failure, told as its message; anything
  // else thrown on the way is the program's. Each blob's failure is taken
  // at once (the glue asks for the bytes later), so that none is left to
  // the page as an unhandled rejection, which could be anyone's.
  function blobFailed(error) {
    if (error instanceof Problem) fail(error.text, error.details);
    else programFailed(error);
  }
  function told(promise) {
    promise.catch(blobFailed);
    return promise;
  }

  // The program: instantiated by the page from the checked bytes (the
  // glue waits for it).
  const program = told(blob('intro-wasm', 'intro.wasm', 'program'));
  Module.instantiateWasm = (imports, receive) => {
    program
      .then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((result) => receive(result.instance, result.module))
      .catch(blobFailed);
    return {};
  };

  // images.dat: the program takes its bytes once it starts (PageImagesDat),
  // which it does not before they are here, nor before the page is known to
  // be whole.
  let imagesDat = null;
  const pictures = told(blob('images-dat', 'images.dat', 'pictures'));
  function awaitImagesDat() {
    addRunDependency('page');
    IntroShell.whenWhole(guarded(() => removeRunDependency('page')));
    addRunDependency('images.dat');
    pictures.then((bytes) => {
      imagesDat = bytes;
      removeRunDependency('images.dat');
    }, () => {}).catch(programFailed);
  }

  Module.arguments = [];
  if (intro.machine !== null) Module.arguments.push('--machine', intro.machine);
  if (intro.stopAt !== null) Module.arguments.push('--stop-at', intro.stopAt);
  if (intro.look !== null) Module.arguments.push('--look', intro.look);
  Module.preRun = [guarded(catchResumedErrors), guarded(awaitImagesDat)];
  Module.print = (text) => console.log(text);
  Module.printErr = (text) => {
    errorLines.push(text);
    console.error(text);
  };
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
  let picture = null;   // {width, height, rgba()} of what is shown
  let converted = false;
  let drawPending = false;
  let exact = false;    // the deterministic mode's 320x200 canvas
  // In the crt look the program draws the tube itself at the page's size
  // in device pixels (present/look.h) and the canvas covers the page.
  let tubeShown = false;
  let area = {width: 320, height: 240};  // the page in device pixels

  // The largest centred 4:3 rectangle, as present::LetterboxRect
  // (src/present/geometry.h) makes it for the window.
  function letterbox(width, height) {
    let w = width, h = height;
    if (width * 3 > height * 4) w = Math.min(width, Math.floor((height * 4 + 1) / 3));
    else h = Math.min(height, Math.floor((width * 3 + 2) / 4));
    return {x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), w, h};
  }

  // A refresh's picture comes from the program as 8-bit RGB; the text
  // screen as colour indices and a palette of 6-bit components, expanded
  // here as the program expands them.
  function imageOfRgb(rgb, width, height) {
    const image = new ImageData(width, height);
    const rgba = image.data;
    for (let i = 0, o = 0; o < rgba.length; i += 3, o += 4) {
      rgba[o] = rgb[i];
      rgba[o + 1] = rgb[i + 1];
      rgba[o + 2] = rgb[i + 2];
      rgba[o + 3] = 255;
    }
    return image;
  }

  function imageOfIndexed(pixels, width, height, palette) {
    const image = new ImageData(width, height);
    const rgba = image.data;
    const colours = new Uint8Array(256 * 3);
    // The display's 6-to-8-bit rule, as hw::ExpandComponent (src/hw/picture.h) has it.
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

  // The hint at the key wait is page text beside the picture, never on
  // it: in the bar below the picture or the one to its right when that has
  // room for it, else (and in the crt look, whose tube fills the page) in a
  // strip kept free below the picture while it shows.
  const hint = document.getElementById('hint');
  const kHintHeight = 40, kHintWidth = 120;  // CSS pixels of a bar that has room
  function placeBox(element, x, y, w, h) {
    element.style.left = x + 'px';
    element.style.top = y + 'px';
    element.style.width = w + 'px';
    element.style.height = h + 'px';
  }

  // Places the canvas on whole device pixels.
  function place() {
    const ratio = window.devicePixelRatio || 1;
    const page = document.documentElement;
    let width = Math.round(page.clientWidth * ratio), height = Math.round(page.clientHeight * ratio);
    shown = letterbox(width, height);
    if (!hint.hidden) {
      const below = height - shown.y - shown.h, right = width - shown.x - shown.w;
      if (tubeShown || (below < kHintHeight * ratio && right < kHintWidth * ratio)) {
        height = Math.max(1, height - Math.round(kHintHeight * ratio));
        shown = letterbox(width, height);
      }
      if (!tubeShown && right >= kHintWidth * ratio && right > below) {
        placeBox(hint, (shown.x + shown.w) / ratio, 0, right / ratio, height / ratio);
      } else {
        const top = tubeShown ? height : shown.y + shown.h;
        placeBox(hint, 0, top / ratio, width / ratio, (Math.round(page.clientHeight * ratio) - top) / ratio);
      }
    }
    area = {width, height};
    if (tubeShown) shown = {x: 0, y: 0, w: width, h: height};
    placeBox(canvas, shown.x / ratio, shown.y / ratio, shown.w / ratio, shown.h / ratio);
    scheduleDraw();
  }

  // The page resized: the canvas placed again, and the program told (the
  // tube is drawn at the new size, or flat where it has no room).
  function layout() {
    place();
    if (ready && !ABORT && !exact) Module._PageRedraw(0);
  }

  function showHint(text) {
    hint.textContent = text;
    hint.hidden = !text;
    layout();
  }

  function clear() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
  }

  // image() makes the ImageData when the picture is drawn (a refresh the
  // browser has no frame for is never converted).
  function show(width, height, image) {
    picture = {width, height, image};
    converted = false;
    scheduleDraw();
  }

  function scheduleDraw() {
    if (drawPending || exact || !picture) return;
    drawPending = true;
    requestAnimationFrame(guarded(draw));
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
      sourceContext.putImageData(picture.image(), 0, 0);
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

  window.addEventListener('resize', guarded(layout));
  layout();
  clear();

  // ---- Full screen, keys, taps, visibility -----------------------------------

  function toggleFullscreen() {
    const page = document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (page.requestFullscreen) page.requestFullscreen().catch(() => {});
  }

  // The program's waits for a key, for the page shown again or the show
  // resumed all end at the page's next event; the program looks again.
  let eventWaiters = [];
  function wakeWaiters() {
    const waiters = eventWaiters;
    eventWaiters = [];
    waiters.forEach((wake) => wake());
  }

  // Whether the program takes events: it runs, and has not ended.
  function listening() {
    return ready && !ABORT && ['running', 'paused', 'key-wait'].includes(intro.state);
  }

  // Keys whose browser default (moving the focus) would get in the way.
  const kKeptFromBrowser = new Set(['Tab', ' ', 'Backspace', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
                                    'Escape', 'Pause']);
  // What PageKeyPressed says a press did.
  const kKeyFullscreen = 1, kKeyQuit = 2, kKeyPaused = 3, kKeyResumed = 4;  // 5: the look toggled
  let titleBeforePause = kTitle;

  window.addEventListener('keydown', guarded((event) => {
    if (!listening() || event.isComposing) return;
    const modifiers = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) |
        (event.getModifierState && event.getModifierState('AltGraph') ? 4 : 0);
    stringToUTF8(event.key, Module._PageKeyValue(), 64);
    const action = Module._PageKeyPressed(modifiers, event.repeat ? 1 : 0, performance.now());
    if (action === kKeyFullscreen) toggleFullscreen();
    if (action === kKeyPaused && intro.state === 'running') {
      intro.state = 'paused';
      titleBeforePause = document.title;
      document.title = kTitle + ' - paused (Pause resumes)';
    } else if (action === kKeyResumed && intro.state === 'paused') {
      intro.state = 'running';
      document.title = titleBeforePause;
    }
    if (action !== 0 || kKeptFromBrowser.has(event.key)) event.preventDefault();
    wakeWaiters();
  }));

  // A tap or click at the key wait is a key press (Enter) once the
  // double-tap time has passed without a second one; a double tap or double
  // click toggles full screen instead and types nothing. A tap during the
  // show types nothing either: on a phone, taps there are touches of the
  // screen, not keys typed ahead, and would end the run the instant the key
  // wait comes.
  const kDoubleTapMs = 300;
  let pendingTap = null;  // the timer of a tap that may still become a double tap
  window.addEventListener('pointerup', guarded((event) => {
    if (!event.isPrimary || (event.pointerType === 'mouse' && event.button !== 0)) return;
    if (pendingTap !== null) {
      clearTimeout(pendingTap);
      pendingTap = null;
      toggleFullscreen();
      return;
    }
    const atKeyWait = intro.state === 'key-wait';
    pendingTap = setTimeout(guarded(() => {
      pendingTap = null;
      if (!atKeyWait || !listening()) return;
      Module._PageTapped();
      wakeWaiters();
    }), kDoubleTapMs);
  }));
  // The browser's own double-tap and double-click gestures stay out of it.
  window.addEventListener('dblclick', (event) => event.preventDefault());

  function reportVisibility() {
    if (ready && !ABORT) Module._PageVisibilityChanged(document.hidden ? 1 : 0, performance.now());
    wakeWaiters();
  }
  document.addEventListener('visibilitychange', guarded(reportVisibility));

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
    imagesDat() {
      return imagesDat;
    },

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
    nextEvent() {
      return new Promise((resolve) => eventWaiters.push(resolve)).then(resumed);
    },
    yieldDue() {
      return performance.now() - lastResume > 50;
    },
    yieldNow() {
      return nextTask().then(resumed);
    },

    modeChanged(mode) {
      if (mode !== 0x13 && !hint.hidden) showHint('');  // the key was taken
      if (tubeShown) {
        tubeShown = false;
        place();
      }
      if (mode === 0x13) {
        picture = null;
        clear();  // black until the first refresh
      }
    },
    // changed is 0 for a refresh whose picture is the one before it (a
    // held picture), which is not drawn again.
    refresh(index, rgb, changed, lateness, crc) {
      intro.refreshes = index + 1;
      intro.takenAt.push(performance.now());
      intro.lateness.push(lateness);
      intro.crcs.push(crc >>> 0);
      if (tubeShown || (!changed && picture)) return;  // the tube is the program's
      const copy = HEAPU8.slice(rgb, rgb + kRgbBytes);
      show(kWidth, kHeight, () => imageOfRgb(copy, kWidth, kHeight));
    },
    area() {
      return area;
    },
    // Rows [top, bottom) of the tube, RGBA, straight onto the canvas.
    tube(rgba, width, height, top, bottom) {
      if (!tubeShown) {
        tubeShown = true;
        picture = null;
        place();
      }
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      if (bottom <= top) return;
      const rows = new Uint8ClampedArray(HEAPU8.buffer, rgba + top * width * 4, (bottom - top) * width * 4);
      context.putImageData(new ImageData(rows, width, bottom - top), 0, top);
    },
    flat(rgb) {
      tubeShown = false;
      place();
      const copy = HEAPU8.slice(rgb, rgb + kRgbBytes);
      show(kWidth, kHeight, () => imageOfRgb(copy, kWidth, kHeight));
    },
    stoppedTube(index) {
      intro.computeMs = performance.now() - runStart;
      exact = true;
      intro.state = 'stopped';
      document.title = kTitle + ' [refresh ' + index + ']';
    },
    stopped(index, rgb) {
      intro.computeMs = performance.now() - runStart;
      exact = true;
      canvas.width = 320;
      canvas.height = 200;
      canvas.classList.add('exact');
      context.putImageData(imageOfRgb(HEAPU8.subarray(rgb, rgb + kRgbBytes), kWidth, kHeight), 0, 0);
      layout();
      intro.state = 'stopped';
      document.title = kTitle + ' [refresh ' + index + ']';
    },
    noSuchRefresh(stopAt, refreshes) {
      fail('There is no refresh ' + stopAt + ' to stop at (?stopAt=' + stopAt + '): the show on this ' +
           'machine has ' + refreshes + ' refreshes, 0 to ' + (refreshes - 1) + ', before it waits ' +
           'for its key.');
    },
    text(pixels, width, height, palette) {
      const indices = HEAPU8.slice(pixels, pixels + width * height);
      const colours = HEAPU8.slice(palette, palette + 768);
      show(width, height, () => imageOfIndexed(indices, width, height, colours));
    },
    // What the program writes (the echo of the key, the credit line) is
    // also page text, for screen readers.
    console(text, length) {
      intro.console += String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length));
      consoleText.textContent = intro.console;
    },
    keyWait(refreshes) {
      intro.state = 'key-wait';
      intro.keyWaitAfter = refreshes;
      document.title = kTitle + ' - press a key or tap';
      showHint('Press a key or tap');
    },
    explain(text) {
      explanation = text;
    },
    ended(code) {
      intro.exitCode = code;
      if (code !== 0) {
        fail(explanation || 'The intro ended with an error. Reload the page to try again.',
             errorLines.join('\n'));
        return;
      }
      if (intro.state === 'failed') return;
      intro.state = 'ended';
      document.title = kTitle + ' - ended';
      console.log('intro: exit code 0');
    },
    // Escape: the run ends at once, without the credit line.
    quit() {
      intro.exitCode = 0;
      intro.state = 'ended';
      intro.quit = true;
      if (!hint.hidden) showHint('');
      document.title = kTitle + ' - ended';
      IntroShell.show('The intro has ended', 'Escape ended it. Reload the page to see it again.');
      console.log('intro: ended by Escape, exit code 0');
    },
  };
})();

// The page of one demo: runs the demo at once from pcsim.js, the site's one runtime of
// every demo (built to WebAssembly, pcsim.wasm), with the arguments of the address
// (NAME.html?args=1), sizes the picture, wires the page's
// controls to the demo, and shows the end. window.pcsim.exitStatus is null while the
// demo runs and its exit status once it has ended; when the page cannot run the demo
// it is one of the statuses below, and the picture's place says why. The status beside
// the picture says what the run does and what has been told of its replay.
(function () {
  'use strict';
  const name = document.body.dataset.demo;
  // The runtime of every demo, which runs the one that the program's name names.
  const runtime = 'pcsim';
  const byId = (id) => document.getElementById(id);
  const canvas = byId('screen');
  const stage = byId('stage');
  const notice = byId('notice');
  const status = byId('status');
  const messages = byId('messages');
  const pauseButton = byId('pause');
  const screenshotButton = byId('screenshot');

  // The statuses of a demo that the page could not run (docs/browser.md).
  const refused = {
    argumentsTooLong: 2, // the arguments do not fit a PC's command line
    stopped: 134, // the demo stopped on an error while it ran (as an abort)
    fromDisk: 200, // the page was opened from the disk (file://)
    notLoaded: 201, // pcsim.js or pcsim.wasm could not be loaded or is broken
    noWebAssembly: 202, // the browser runs no WebAssembly
    noSuchDemo: 203, // the runtime holds no demo of this page's name (hosts/browser/BrowserMain.cpp)
  };
  // A PC's command line holds 127 characters, the program's name and a space included
  // in what DOS passes on; the arguments get what is left of them.
  const mostArgumentCharacters = 126;

  // Counts for measurements: the demo's keyboard polls and delays so far.
  window.pcsim = { exitStatus: null, polls: 0, delays: 0, paused: false };

  let started = false;
  let hasPicture = false;
  let pausedByHiding = false;
  // Whether the demo was handed a run to replay: what the host then says on standard
  // error is of the replay.
  let replayHanded = false;

  // The status: what the run does, then the last lines told of its replay (by the host,
  // or by the page when it could not hand a run over), which stand for "Running.".
  // Every line is in the messages below the page too.
  const running = 'Running.';
  const mostReplayLines = 3;
  const replayLines = [];
  let runState = status.textContent;
  function showStatus() {
    const parts = runState === running && replayLines.length > 0 ? [] : [runState];
    if (replayLines.length > 0) {
      const told = document.createElement('span');
      told.className = 'told';
      told.textContent = replayLines.join('\n');
      parts.push(told);
    }
    status.replaceChildren(...parts.flatMap((part, index) => (index > 0 ? ['\n', part] : [part])));
  }
  function setRunState(text) {
    runState = text;
    showStatus();
  }
  function tellReplay(line) {
    say(line);
    replayLines.push(line);
    if (replayLines.length > mostReplayLines) replayLines.shift();
    showStatus();
  }

  function say(text) {
    messages.hidden = false;
    messages.textContent += text + '\n';
  }

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
    notice.classList.add('failure');
  }

  function end(exitStatus) {
    if (window.pcsim.exitStatus !== null) return;
    window.pcsim.exitStatus = exitStatus;
    setRunState(`Ended with exit status ${exitStatus}.`);
    pauseButton.disabled = true;
    document.body.classList.add('ended');
    window.pcsimWatch.runChanged(false);
  }

  function fail(exitStatus, text) {
    showNotice(text);
    end(exitStatus);
    setRunState(`Not running: ${text} (exit status ${exitStatus})`);
  }

  // The picture as large as the stage holds at 4:3, its width a whole multiple of the
  // mode's width (320 in mode 13h, 640 in text mode) in the screen's own pixels where
  // the stage allows, so that every pixel of the PC is as wide as the next; else the
  // largest 4:3 size there is. The room is the stage as the page lays it out (after a
  // scrollbar, the safe areas, at the zoom's devicePixelRatio), and beside the controls
  // also what their column can give up down to its least width: the picture then takes
  // its width from the controls (--picture-width, style.css) where that buys a multiple,
  // and never for a picture that is no multiple. In a wide window the code pane stands
  // beside too (body.code-beside), where it keeps its least width beside the picture at
  // the multiple that the page would have without it; there it gives up width to the
  // picture down to that least width, as the controls do.
  const controls = byId('controls');
  const source = byId('source');
  const wideWindow = window.matchMedia('(min-width: 100rem) and (orientation: landscape)');
  const codeLeastRem = 24;
  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const modeWidth = canvas.width;
    const timesIn = (room) => Math.floor(room / modeWidth);
    const codeLeast = codeLeastRem * parseFloat(getComputedStyle(document.documentElement).fontSize);
    let space = stage.getBoundingClientRect();
    const roomWith = (extra) => Math.floor(Math.min((space.width + extra) * ratio, (space.height * ratio * 4) / 3));
    const controlsSpare = () => {
      const beside = controls.getBoundingClientRect();
      return beside.left >= space.right
        ? Math.max(0, beside.width - (parseFloat(getComputedStyle(controls).minWidth) || 0)) : 0;
    };
    // The stage's room with the code beside at its least width and with the code below.
    const codeWidth = source.getBoundingClientRect().width;
    const codeBeside = document.body.classList.contains('code-beside');
    const alone = controlsSpare() + (codeBeside ? codeWidth : 0);
    const besideCode = alone - codeLeast;
    const codeFits = wideWindow.matches && space.width + besideCode >= 0 &&
      timesIn(roomWith(besideCode)) >= timesIn(roomWith(alone));
    if (codeFits !== codeBeside) {
      document.body.classList.toggle('code-beside', codeFits);
      space = stage.getBoundingClientRect();
    }
    const spare = controlsSpare() + (codeFits ? Math.max(0, source.getBoundingClientRect().width - codeLeast) : 0);
    const times = timesIn(roomWith(spare));
    const width = times >= 1 ? times * modeWidth : Math.max(4, Math.floor(roomWith(0) / 4) * 4);
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${(width * 3) / 4 / ratio}px`;
    document.body.style.setProperty('--picture-width', `${width / ratio}px`);
  }

  function setPaused(paused) {
    if (window.Module._pcsimSetPaused && started && window.pcsim.exitStatus === null) {
      window.Module._pcsimSetPaused(paused ? 1 : 0);
    }
  }

  function paused(isPaused) {
    window.pcsim.paused = isPaused;
    pauseButton.setAttribute('aria-pressed', String(isPaused));
    if (!isPaused) {
      setRunState(running);
    } else if (pausedByHiding) {
      setRunState('Paused while the page is hidden.');
    } else {
      setRunState('Paused: the Pause button or the Pause key goes on.');
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch((error) => say('No full screen: ' + error.message));
    }
    canvas.focus({ preventScroll: true });
  }

  window.Module = {
    thisProgram: name,
    print: say,
    // The runtime's own messages on a failed load are said in plain words instead.
    printErr(text) {
      if (!started) console.warn(text);
      else if (replayHanded) tellReplay(text);
      else say(text);
    },
    onRuntimeInitialized() {
      started = true;
      setRunState(running);
    },
    pcsimEnded(exitStatus) {
      if (exitStatus === refused.noSuchDemo) {
        showNotice(`The site's runtime holds no demo named ${name}: the page and ${runtime}.wasm are of ` +
          'different builds. Build the site again (bash tools/build-web.sh).');
      }
      end(exitStatus);
    },
    pcsimCounts(polls, delays) {
      window.pcsim.polls = polls;
      window.pcsim.delays = delays;
    },
    pcsimFirstPicture() {
      hasPicture = true;
      notice.hidden = true;
      screenshotButton.disabled = false;
    },
    pcsimPictureSized: layOut,
    pcsimPaused(isPaused) {
      paused(isPaused);
      window.pcsimWatch.runChanged(isPaused);
    },
    pcsimToggleFullscreen: toggleFullscreen,
    onAbort(what) {
      if (started) {
        fail(refused.stopped, `${name} stopped on an error (${what}). Restart runs it again.`);
      } else {
        fail(refused.notLoaded, `${runtime}.wasm, the demos' program, could not be loaded or is broken. ` +
          'Restart tries again.');
      }
    },
  };

  // Slower, Faster, the steps and the inspector (inspector.js).
  window.pcsimWatch.attach(window.Module, () => started && window.pcsim.exitStatus === null, say);

  // The touch buttons: Key types a key; Button 1 and Button 2 are held while pressed.
  byId('key').addEventListener('click', () => {
    if (window.Module._pcsimPressKey && started) window.Module._pcsimPressKey();
  });
  for (const [index, id] of [[0, 'button1'], [1, 'button2']]) {
    const button = byId(id);
    const hold = (held) => {
      if (window.Module._pcsimHoldButton && started) window.Module._pcsimHoldButton(index, held ? 1 : 0);
    };
    button.addEventListener('pointerdown', (event) => {
      button.setPointerCapture(event.pointerId);
      hold(true);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      button.addEventListener(type, () => hold(false));
    }
  }
  for (const button of document.querySelectorAll('#touch-buttons button')) {
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }
  // The touch buttons stay on a touch screen, and elsewhere until a key is typed.
  const touchScreen = window.matchMedia('(any-pointer: coarse)').matches;
  window.addEventListener('keydown', (event) => {
    if (!touchScreen && event.isTrusted && !document.body.classList.contains('keyboard')) {
      document.body.classList.add('keyboard');
      layOut();
    }
  }, true);

  pauseButton.addEventListener('click', () => {
    pausedByHiding = false;
    setPaused(!window.pcsim.paused);
  });
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && !window.pcsim.paused) {
      pausedByHiding = true;
      setPaused(true);
    } else if (!document.hidden && pausedByHiding) {
      setPaused(false);
      pausedByHiding = false;
    }
  });
  byId('fullscreen').addEventListener('click', toggleFullscreen);
  screenshotButton.addEventListener('click', () => {
    if (hasPicture && window.Module._pcsimScreenshot) window.Module._pcsimScreenshot();
    canvas.focus({ preventScroll: true });
  });
  byId('restart').addEventListener('click', () => location.reload());
  // The right button is joystick A's button 2, not a menu.
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  const resized = new ResizeObserver(layOut);
  resized.observe(stage);
  resized.observe(source);
  layOut();

  // Whatever else goes wrong while the demo runs ends the run with a word on it.
  window.addEventListener('error', (event) => {
    fail(started ? refused.stopped : refused.notLoaded, `${name} stopped on an error (${event.message}).`);
  });
  window.addEventListener('unhandledrejection', (event) => {
    const what = event.reason && event.reason.message ? event.reason.message : String(event.reason);
    if (started) fail(refused.stopped, `${name} stopped on an error (${what}). Restart runs it again.`);
    else fail(refused.notLoaded, `${runtime}.wasm, the demos' program, could not be loaded or is broken.`);
  });

  const argsText = new URLSearchParams(location.search).get('args') || '';
  const args = argsText.split(/\s+/).filter((word) => word !== '');
  const commandTail = args.join(' ');
  if (args.length > 0) {
    byId('arguments').textContent = 'Command line: ' + [name, ...args].join(' ').slice(0, 200);
  }
  if (location.protocol === 'file:') {
    fail(refused.fromDisk, 'Browsers run no WebAssembly from a file on the disk. Serve this folder, ' +
      'for example with "python3 -m http.server --bind 127.0.0.1 -d build-web/site", and open ' +
      'http://127.0.0.1:8000/');
    return;
  }
  if (typeof WebAssembly !== 'object') {
    fail(refused.noWebAssembly, 'This browser runs no WebAssembly, which the demos need.');
    return;
  }
  if (commandTail.length > mostArgumentCharacters) {
    fail(refused.argumentsTooLong, `The arguments are too long: ${commandTail.length} characters, where a PC's ` +
      `command line holds ${mostArgumentCharacters}.`);
    return;
  }
  window.Module.arguments = args;
  canvas.focus({ preventScroll: true });
  const script = document.createElement('script');
  script.src = runtime + '.js';
  script.onerror = () => fail(refused.notLoaded, `${script.src.split('/').pop()}, the demos' program, ` +
    'could not be loaded: the file is missing or the server did not answer. Restart tries again.');
  // A run to replay (runs.js) is read before the demo starts.
  window.pcsimRuns.prepare(window.Module, tellReplay).then((handed) => {
    replayHanded = handed;
    document.body.appendChild(script);
  });
})();

// The page of one demo: runs NAME.js (the demo built to WebAssembly) at once with the
// arguments of the address (NAME.html?args=1), gives the canvas the keys, and shows the
// exit status when the demo ends. window.pcsim.exitStatus is null while the demo runs
// and its exit status once it has ended.
(function () {
  'use strict';
  const name = document.body.dataset.demo;
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const ended = document.getElementById('ended');
  const messages = document.getElementById('messages');
  const argsText = new URLSearchParams(location.search).get('args') || '';
  const args = argsText.split(/\s+/).filter((word) => word !== '');

  // Counts for measurements: the demo's keyboard polls and delays so far.
  window.pcsim = { exitStatus: null, polls: 0, delays: 0 };

  function say(text) {
    messages.hidden = false;
    messages.textContent += text + '\n';
  }

  function end(exitStatus) {
    window.pcsim.exitStatus = exitStatus;
    document.getElementById('exit-status').textContent = String(exitStatus);
    ended.hidden = false;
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
    arguments: args,
    thisProgram: name,
    print: say,
    printErr: say,
    pcsimEnded: end,
    pcsimCounts(polls, delays) {
      window.pcsim.polls = polls;
      window.pcsim.delays = delays;
    },
    pcsimToggleFullscreen: toggleFullscreen,
    onAbort(what) {
      say(name + ' stopped: ' + what);
      end(134);
    },
  };

  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.getElementById('screenshot').addEventListener('click', () => {
    if (window.Module._pcsimScreenshot) window.Module._pcsimScreenshot();
    canvas.focus({ preventScroll: true });
  });
  document.getElementById('restart').addEventListener('click', () => location.reload());
  // The right button is joystick A's button 2, not a menu.
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  if (window.matchMedia('(any-pointer: coarse)').matches) {
    document.getElementById('touch-buttons').hidden = false;
  }
  if (args.length > 0) {
    document.getElementById('arguments').textContent = 'Command line: ' + [name, ...args].join(' ');
  }

  if (location.protocol === 'file:') {
    say('Browsers load no WebAssembly from a file: serve this folder, for example with ' +
      '"python3 -m http.server -d build-web/site", and open http://localhost:8000/');
  }
  canvas.focus({ preventScroll: true });
  const script = document.createElement('script');
  script.src = name + '.js';
  script.onerror = () => say('Could not load ' + script.src);
  document.body.appendChild(script);
})();

// Record GIF in the page: loads the site's GIF encoder (gif-encoder.wasm, the native
// encoder built once for every page: hosts/browser/BrowserGifEncoder.cpp) as
// window.pcsimGifEncoder, which the demo's host hands its frames to, and wires the
// Record GIF button. Pressed, the recording starts at the demo's next call; pressed
// again, it stops and the browser downloads NAME-N.gif (numbered with the screenshots
// and saved runs). The note below the buttons says what records and what was saved.
(function () {
  'use strict';
  const button = document.getElementById('record-gif');
  const note = document.getElementById('run-note');
  if (!button || !window.Module) return;

  // The encoder is a module without emscripten's JavaScript: it asks for nothing but
  // to be told when its memory grows, and to end (which it never does).
  const imports = {
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: {
      proc_exit(status) {
        throw new Error(`the GIF encoder ended with status ${status}`);
      },
    },
  };
  let started = false;
  let loaded = false;
  const enable = () => {
    button.disabled = !(started && loaded && window.pcsim.exitStatus === null);
  };
  WebAssembly.instantiateStreaming(fetch('gif-encoder.wasm'), imports).then(({ instance }) => {
    instance.exports._initialize();
    window.pcsimGifEncoder = instance.exports;
    loaded = true;
    enable();
  }).catch((error) => {
    button.title = 'The GIF encoder could not be loaded: ' + error.message;
  });

  const Module = window.Module;
  const chain = (name, hook) => {
    const before = Module[name];
    Module[name] = (...args) => {
      if (before) before(...args);
      hook(...args);
    };
  };
  chain('onRuntimeInitialized', () => {
    started = true;
    enable();
  });
  // The runtime, fetched early from the page's head, may have started already.
  if (Module.calledRun) {
    started = true;
    enable();
  }
  chain('pcsimEnded', () => enable());
  Module.pcsimRecording = (fileName) => {
    window.pcsim.recording = fileName;
    button.setAttribute('aria-pressed', String(fileName !== null));
    if (fileName !== null) note.textContent = `Recording ${fileName}: Record GIF again stops it.`;
  };
  Module.pcsimOffered = (fileName) => {
    window.pcsim.gifsSaved = (window.pcsim.gifsSaved || 0) + 1;
    note.textContent = `Saved ${fileName}.`;
  };
  window.pcsim.recording = null;
  button.addEventListener('click', () => {
    if (Module._pcsimToggleRecording) Module._pcsimToggleRecording();
    document.getElementById('screen').focus({ preventScroll: true });
  });
})();

// Runs as files in the page: "Save run" downloads the run so far as NAME-N.script,
// "Copy link" puts it into the address as NAME.html#run=... (the script compressed with
// the browser's CompressionStream, deflate-raw, in base64url) and copies that address.
// Opening such a link, or dropping a .script file on the picture, replays the run from
// the start at the live pace, then the demo is the user's. The scripts are the same as
// the native hosts save and replay (PCSIM_SCRIPT, PCSIM_REPLAY).
//
// page.js calls window.pcsimRuns.prepare(Module) before it loads the demo; the demo
// takes the run to replay from Module.pcsimReplay and hands its script to
// Module.pcsimRun. window.pcsim.replaying is true while a replay plays, and
// window.pcsim.runLink is the last link made.
(function () {
  'use strict';
  const droppedKey = 'pcsim-dropped-run';
  const format = 'deflate-raw';

  function base64url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64url(text) {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  async function through(stream, bytes) {
    const piped = new Blob([bytes]).stream().pipeThrough(stream);
    return new Uint8Array(await new Response(piped).arrayBuffer());
  }

  async function linkOf(text) {
    const packed = await through(new CompressionStream(format), new TextEncoder().encode(text));
    return location.origin + location.pathname + location.search + '#run=' + base64url(packed);
  }

  async function scriptOfLink(hash) {
    const packed = fromBase64url(hash.slice('#run='.length));
    return new TextDecoder().decode(await through(new DecompressionStream(format), packed));
  }

  function download(text, fileName) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.download = fileName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  async function prepare(Module) {
    const canvas = document.getElementById('screen');
    const note = document.getElementById('run-note');
    const tell = (text) => {
      if (note) note.textContent = text;
    };
    window.pcsim.replaying = false;
    window.pcsim.runLink = null;

    // What the demo's script is for when it arrives: a download or a link.
    const asked = [];
    Module.pcsimRun = (text, fileName) => {
      const use = asked.shift();
      if (use === 'save') {
        download(text, fileName);
        tell('Saved ' + fileName + '.');
      } else if (use === 'link') {
        linkOf(text).then(async (link) => {
          window.pcsim.runLink = link;
          history.replaceState(null, '', link);
          try {
            await navigator.clipboard.writeText(link);
            tell('The link is copied (' + link.length + ' characters).');
          } catch {
            tell('The link is in the address (' + link.length + ' characters).');
          }
        });
      }
    };
    Module.pcsimReplaying = (replaying) => {
      window.pcsim.replaying = replaying;
    };
    const ask = (use) => {
      if (!Module._pcsimTakeRun) return;
      asked.push(use);
      Module._pcsimTakeRun();
      canvas.focus({ preventScroll: true });
    };
    document.getElementById('save-run').addEventListener('click', () => ask('save'));
    const copy = document.getElementById('copy-link');
    if (window.CompressionStream) {
      copy.addEventListener('click', () => ask('link'));
    } else {
      copy.disabled = true;
    }

    // A dropped script replays from the start: the page starts again with it.
    canvas.addEventListener('dragover', (event) => event.preventDefault());
    canvas.addEventListener('drop', async (event) => {
      event.preventDefault();
      const file = event.dataTransfer.files[0];
      if (!file) return;
      sessionStorage.setItem(droppedKey, JSON.stringify({ name: file.name, text: await file.text() }));
      // A link's run in the address would be replayed instead.
      if (location.hash) history.replaceState(null, '', location.pathname + location.search);
      location.reload();
    });

    const dropped = sessionStorage.getItem(droppedKey);
    if (dropped !== null) {
      sessionStorage.removeItem(droppedKey);
      Module.pcsimReplay = JSON.parse(dropped);
    } else if (location.hash.startsWith('#run=')) {
      try {
        Module.pcsimReplay = { name: 'the link\'s run', text: await scriptOfLink(location.hash) };
      } catch (error) {
        tell('The link holds no run that this page can read (' + error.message + ').');
      }
    }
  }

  window.pcsimRuns = { prepare };
})();

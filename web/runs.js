// Runs as files in the page: "Save run" downloads the run so far as NAME-N.script,
// "Copy link" puts it into the address as NAME.html#run=... (the script compressed with
// the browser's CompressionStream, deflate-raw, in base64url) and copies that address.
// Opening such a link, or dropping a .script file on the picture, replays the run from
// the start at the live pace, then the demo is the user's. The scripts are the same as
// the native hosts save and replay (PCSIM_SCRIPT, PCSIM_REPLAY), up to 16 MiB: a longer
// one, or one that cannot be had, is not replayed (the page says why in its status) and
// the demo runs as if opened without it.
//
// page.js calls window.pcsimRuns.prepare(Module, tellReplay) before it loads the demo;
// it resolves to whether a run is handed to the demo, which takes it from
// Module.pcsimReplay ({name, bytes}) and hands its script to Module.pcsimRun.
// tellReplay(line) shows what the page has to say of a replay in the status.
// window.pcsim.replaying is true while a replay plays, and window.pcsim.runLink is the
// last link made.
(function () {
  'use strict';
  const format = 'deflate-raw';
  // The longest script replayed, a quarter of the native reader's limit (maxScriptBytes
  // in hosts/runs/Script.hpp): the page holds a script several times over (its bytes,
  // the demo's copy, the commands read from it, the run's log of them), and a link of
  // 200 KB may hold 64 MiB of dense commands, which took the page past 1 GB. 16 MiB
  // is hours of drawing, more than any address holds.
  const maxScriptBytes = 16 * 1024 * 1024;
  const tooLong = 'the script is longer than 16 MiB';
  // A link is inflated this many of its bytes at a time: a deflate stream inflates at
  // most about 1032 times, so that what waits to be counted stays near 4 MiB.
  const packedSlice = 4096;

  // A run that the page does not hand over is told as the host tells one it cannot
  // read: named for the demo.
  class Refusal extends Error {}
  const cannotReplay = (name, why) => document.body.dataset.demo + ': cannot replay ' + name + ': ' + why;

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

  // The script that a link holds, inflated a slice at a time and counted as it comes:
  // given up as soon as it passes the limit, since a link of a megabyte may inflate to
  // a gigabyte.
  async function scriptOfLink(hash) {
    let packed;
    try {
      packed = fromBase64url(hash.slice('#run='.length));
    } catch (error) {
      throw new Refusal('the link holds no run that this page can read (' + error.message + ')');
    }
    const stream = new DecompressionStream(format);
    const writer = stream.writable.getWriter();
    const feeding = (async () => {
      for (let at = 0; at < packed.length; at += packedSlice) {
        await writer.ready;
        await writer.write(packed.subarray(at, at + packedSlice));
      }
      await writer.close();
    })();
    // A feed that fails fails the reading too, which says why.
    feeding.catch(() => {});
    const reader = stream.readable.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      let chunk;
      try {
        chunk = await reader.read();
      } catch (error) {
        throw new Refusal('the link holds no run that this page can read (' + error.message + ')');
      }
      if (chunk.done) break;
      length += chunk.value.length;
      if (length > maxScriptBytes) {
        reader.cancel().catch(() => {});
        throw new Refusal(tooLong);
      }
      chunks.push(chunk.value);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  // The script of a dropped file, its size checked before a byte of it is read.
  async function scriptOfFile(file) {
    if (file.size > maxScriptBytes) throw new Refusal(tooLong);
    try {
      return new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      throw new Refusal('the file cannot be read (' + error.message + ')');
    }
  }

  function download(text, fileName) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.download = fileName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  async function prepare(Module, tellReplay) {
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

    // A dropped script replays from the start: the page starts again with the file,
    // which the page's entry in the history keeps across the reload (as a reference:
    // nothing is read before the size is known to be within the limit).
    canvas.addEventListener('dragover', (event) => event.preventDefault());
    canvas.addEventListener('drop', (event) => {
      event.preventDefault();
      const file = event.dataTransfer.files[0];
      if (!file) return;
      if (file.size > maxScriptBytes) {
        // The demo goes on as it was.
        tellReplay(cannotReplay(file.name, tooLong));
        return;
      }
      try {
        // A link's run in the address would be replayed instead.
        history.replaceState({ droppedRun: file }, '', location.pathname + location.search);
      } catch (error) {
        tellReplay(cannotReplay(file.name, 'the page cannot keep the file to start again with it (' +
          error.message + ')'));
        return;
      }
      location.reload();
    });

    const dropped = history.state && history.state.droppedRun;
    let replay = null;
    try {
      if (dropped instanceof File) {
        history.replaceState(null, '', location.href);
        replay = { name: dropped.name, bytes: await scriptOfFile(dropped) };
      } else if (location.hash.startsWith('#run=')) {
        replay = { name: 'the link\'s run', bytes: await scriptOfLink(location.hash) };
      }
    } catch (error) {
      if (!(error instanceof Refusal)) throw error;
      // The demo runs as if opened without the run.
      tellReplay(cannotReplay(dropped instanceof File ? dropped.name : 'the link\'s run', error.message));
      return false;
    }
    if (replay === null) return false;
    Module.pcsimReplay = replay;
    return true;
  }

  window.pcsimRuns = { prepare };
})();

// Runs the page will not replay: a link that inflates past the script limit (a deflate
// bomb of a few hundred kilobytes), a dropped file past it (200 MB), a link that holds
// no run. The page says so in its status, in view beside the picture, the demo runs
// as if opened without the run (or goes on, for a drop), and the page answers
// throughout. A script of exactly the limit replays, by link and by drop.

import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';
import zlib from 'node:zlib';

import { isInView, openPage, siteInBrowser, sleep, startsAgainAfter, waitFor } from './support.mjs';

const run = siteInBrowser();

// The page's limit on a script (web/runs.js) and what it says past it.
const limit = 16 * 1024 * 1024;
const tooLong = 'the script is longer than 16 MiB';

// The window sizes where the status must be in view: a desktop, a phone held sideways.
const sizes = [{ width: 1280, height: 800, touch: false }, { width: 844, height: 390, touch: true }];

const opened = [];
async function open(address, options) {
  const page = await openPage(run.browser, run.site, address, options);
  opened.push(page);
  return page;
}
afterEach(async () => {
  for (const page of opened.splice(0)) await page.done();
});

// The address of ball's page with a link's run of `length` bytes of `fill` (deflated as
// Copy link does, in pieces, so that a bomb is never whole in memory here).
async function linkOfBytes(length, fill) {
  const deflate = zlib.createDeflateRaw({ level: 9 });
  const parts = [];
  deflate.on('data', (part) => parts.push(part));
  const ended = new Promise((resolve) => deflate.on('end', resolve));
  const piece = Buffer.alloc(1 << 20, fill);
  for (let left = length; left > 0; left -= piece.length) {
    deflate.write(left >= piece.length ? piece : piece.subarray(0, left));
  }
  deflate.end();
  await ended;
  const packed = Buffer.concat(parts).toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  return 'ball.html#run=' + packed;
}

// Whether the page answers within a test's bound (a timeout, not a figure of speed).
async function answers(page, what) {
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => resolve('late'), 5000);
  });
  const answer = await Promise.race([page.evaluate(() => document.getElementById('status').textContent), late]);
  clearTimeout(timer);
  assert.notEqual(answer, 'late', `the page answers ${what}`);
  return answer;
}

// Asks the page again and again until its status says the text (or matches the
// pattern), each answer within the bound.
async function statusOnceItSays(page, expected) {
  const until = Date.now() + 30000;
  for (;;) {
    const text = await answers(page, 'while it reads the run');
    if (typeof expected === 'string' ? text === expected : expected.test(text)) return text;
    assert.ok(Date.now() < until, `the status comes to say ${expected} (it says ${JSON.stringify(text)})`);
    await sleep(50);
  }
}

// The demo runs and is the user's: ball, at rest until a key, starts on one (its ball
// moves with delays).
async function assertDemoRuns(page) {
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null);
  assert.equal(await page.evaluate(() => window.pcsim.replaying), false);
  await waitFor(page, () => window.pcsim.polls > 0);
  const delays = await page.evaluate(() => window.pcsim.delays);
  await page.keyboard.press('s');
  await waitFor(page, (before) => window.pcsim.delays > before + 10, 5000, delays);
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null);
}

const refusedLinks = [
  {
    what: 'a deflate bomb (512 MiB of spaces in a link of 0.7 MB)',
    address: () => linkOfBytes(512 << 20, 0x20),
    says: `ball: cannot replay the link's run: ${tooLong}`,
  },
  {
    what: 'a script one byte longer than the limit',
    address: () => linkOfBytes(limit + 1, 0x0a),
    says: `ball: cannot replay the link's run: ${tooLong}`,
  },
  {
    what: 'a link that is no base64url',
    address: async () => 'ball.html#run=%%%',
    says: /^ball: cannot replay the link's run: the link holds no run that this page can read \(.+\)$/,
  },
  {
    what: 'a link that is no deflate stream',
    address: async () => 'ball.html#run=' + Buffer.from('no run at all').toString('base64url'),
    says: /^ball: cannot replay the link's run: the link holds no run that this page can read \(.+\)$/,
  },
];

for (const size of sizes) {
  for (const link of refusedLinks) {
    test(`${size.width}x${size.height}: ${link.what}: the status says why, the demo runs without it`, async () => {
      const page = await open(await link.address(), size);
      const said = await statusOnceItSays(page, link.says);
      assert.equal(await isInView(page, '#status'), true, 'the status is in view');
      await assertDemoRuns(page);
      assert.equal(await answers(page, 'once the demo runs'), said, 'the status stays');
      assert.deepEqual(page.errors, []);
    });
  }
}

test('a link of a script of exactly the limit replays', async () => {
  const page = await open(await linkOfBytes(limit, 0x0a), sizes[0]);
  await statusOnceItSays(page, /^ball: replaying the link's run/);
  assert.deepEqual(page.errors, []);
});

// Drops a file of `length` bytes named `name` on the picture, as the browser delivers a
// drop: a real File in a real DataTransfer. The file is made of one 1 MiB blob again
// and again, so that 200 MB of it costs the page 1 MiB until it is read.
function dropFile(page, name, length) {
  return page.evaluate((name, length) => {
    const piece = new Blob([new Uint8Array(1 << 20).fill(0x0a)]);
    const parts = [];
    for (let left = length; left > 0; left -= piece.size) {
      parts.push(left >= piece.size ? piece : new Blob([new Uint8Array(left).fill(0x0a)]));
    }
    const transfer = new DataTransfer();
    transfer.items.add(new File(parts, name, { type: 'text/plain' }));
    const drop = new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true });
    document.getElementById('screen').dispatchEvent(drop);
  }, name, length);
}

// Counts the page's reads of any blob or file's contents.
function countReads() {
  window.blobReads = 0;
  for (const method of ['arrayBuffer', 'text', 'stream']) {
    const own = Blob.prototype[method];
    Blob.prototype[method] = function (...args) {
      window.blobReads += 1;
      return own.apply(this, args);
    };
  }
  for (const method of ['readAsArrayBuffer', 'readAsText', 'readAsBinaryString', 'readAsDataURL']) {
    const own = FileReader.prototype[method];
    FileReader.prototype[method] = function (...args) {
      window.blobReads += 1;
      return own.apply(this, args);
    };
  }
}

const refusedDrops = [
  { what: 'a dropped file of 200 MB', length: 200 * 1000 * 1000 },
  { what: 'a dropped file one byte longer than the limit', length: limit + 1 },
];

for (const size of sizes) {
  for (const drop of refusedDrops) {
    test(`${size.width}x${size.height}: ${drop.what} is not read; the status says why, the demo goes on`, async () => {
      const page = await open('ball.html', { ...size, init: countReads });
      await waitFor(page, () => window.pcsim.polls > 0);
      // The same document all along: the page does not start again.
      await page.evaluate(() => {
        window.sameDocument = true;
      });
      await dropFile(page, 'big.script', drop.length);
      await statusOnceItSays(page, `ball: cannot replay big.script: ${tooLong}`);
      assert.equal(await isInView(page, '#status'), true, 'the status is in view');
      await assertDemoRuns(page);
      assert.equal(await page.evaluate(() => window.sameDocument), true);
      assert.equal(await page.evaluate(() => window.blobReads), 0, 'the page read none of the file');
      assert.deepEqual(page.errors, []);
    });
  }
}

test('a dropped file of exactly the limit replays', async () => {
  const page = await open('ball.html', sizes[0]);
  await waitFor(page, () => window.pcsim.polls > 0);
  await startsAgainAfter(page, () => dropFile(page, 'limit.script', limit));
  await statusOnceItSays(page, /^ball: replaying limit\.script/);
  assert.deepEqual(page.errors, []);
});

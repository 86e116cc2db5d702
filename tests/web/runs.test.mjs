// Runs as files in the browser: a run drawn with the pointer in joysketch and one keyed in
// ball saved with "Save run" replay headless natively to the same state (the verify of
// their end holds, the same exit status, the same picture); a link from "Copy link"
// replays in a fresh page to the same canvas, pixel for pixel; a link's run hands over
// when it has run out, and says where a verify did not hold; what the host tells of a
// replay is in the status beside the picture; a dropped script replays.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  boxOf, canvasPicture, dotDrawnAt, firstDifference, isInView, pagesWithDownloads, replayHeadless, savedRun,
  siteInBrowser, startsAgainAfter, textOf, waitFor, waitForExit,
} from './support.mjs';

const run = siteInBrowser();

// The pages a test opens, each saving its downloads into a folder of its own.
const openRunPage = pagesWithDownloads(run);

// Draws in joysketch with the pointer: two strokes, each dot waited for, the colour
// stepped with button 1 held between them, then the right button ends the demo.
async function drawInJoysketch(page) {
  await waitFor(page, () => document.getElementById('screen').width === 320);
  const box = await boxOf(page, '#screen');
  const at = (x, y) => [box.x + (x * box.width) / 320, box.y + (y * box.height) / 200];
  const stroke = async (y0, y1) => {
    for (let i = 0; i <= 16; ++i) {
      const [x, y] = [80 + i * 10, Math.round(y0 + ((y1 - y0) * i) / 16)];
      await page.mouse.move(...at(x, y));
      await dotDrawnAt(page, x, y);
    }
  };
  await stroke(60, 90);
  await page.mouse.down();
  await page.mouse.move(...at(80, 150));
  await dotDrawnAt(page, 80, 150, 0x00aa00);
  await page.mouse.up();
  await stroke(150, 120);
  await page.mouse.down({ button: 'right' });
  assert.equal(await waitForExit(page), 0);
  await page.mouse.up({ button: 'right' });
}

test('a joysketch drawing saved with "Save run" replays headless to the same state', async () => {
  const page = await openRunPage('joysketch.html');
  await drawInJoysketch(page);
  const shown = await canvasPicture(page);
  const saved = await savedRun(page);
  assert.equal(saved.name, 'joysketch-1.script');
  assert.match(saved.text, /^# A run of joysketch, saved as a script of its input\.\n/);
  assert.match(saved.text, /^# Replay it headless: PCSIM_SCRIPT=joysketch-1\.script build\/bin\/joysketch$/m);
  assert.match(saved.text, /^stick A /m);
  assert.match(saved.text, /^press A1$/m);
  assert.match(saved.text, /^verify [0-9a-f]{16}$/m);

  const replayed = replayHeadless('joysketch', saved.text);
  assert.equal(replayed.status, 0, replayed.stderr);
  assert.equal(firstDifference(replayed.picture, shown), null);
  assert.deepEqual(page.errors, []);
});

// A pause holds the demo inside its call once the polls lent to it are counted: a run
// saved while paused ends where the demo is (primdirect and primitives spin on the
// keyboard as they draw), and the whole run with the pause in it replays too.
for (const demo of ['primdirect', 'primitives']) {
  test(`${demo} saved while paused replays headless exactly, and so does its whole run`, async () => {
    const page = await openRunPage(`${demo}.html`);
    await waitFor(page, () => window.pcsim.polls > 100000);
    await page.click('#pause');
    await waitFor(page, () => window.pcsim.paused === true);
    const whilePaused = await savedRun(page);
    await page.click('#pause');
    await waitFor(page, () => window.pcsim.paused === false);
    await page.focus('#screen');
    for (let phase = 0; phase < 3; ++phase) {
      const polls = await page.evaluate(() => window.pcsim.polls);
      await waitFor(page, (before) => window.pcsim.polls > before + 100000, 5000, polls);
      await page.keyboard.press('x');
    }
    assert.equal(await waitForExit(page), 0);
    const whole = await savedRun(page);

    const midway = replayHeadless(demo, whilePaused.text);
    assert.equal(midway.status, 124, midway.stderr);
    assert.doesNotMatch(midway.stderr, /went another way/);
    const replayed = replayHeadless(demo, whole.text);
    assert.equal(replayed.status, 0, replayed.stderr);
    assert.equal(replayed.stderr, '');
    assert.deepEqual(page.errors, []);
  });
}

test('a ball run keyed in the page replays headless to the same state and exit status', async () => {
  const page = await openRunPage('ball.html');
  await waitFor(page, () => window.pcsim.polls > 0);
  await page.keyboard.press('s');
  await waitFor(page, () => window.pcsim.delays > 30);
  await page.keyboard.press('x');
  const status = await waitForExit(page);
  const shown = await canvasPicture(page);
  const saved = await savedRun(page);
  assert.match(saved.text, /^key s$/m);
  assert.match(saved.text, /^key x$/m);
  assert.match(saved.text, new RegExp(`with status ${status}; the state then:\\n`));

  const replayed = replayHeadless('ball', saved.text);
  assert.equal(replayed.status, status, replayed.stderr);
  assert.equal(firstDifference(replayed.picture, shown), null);
  assert.deepEqual(page.errors, []);
});

test('"Copy link" gives a link that replays the run in a fresh page to the same canvas', async () => {
  const page = await openRunPage('joysketch.html');
  await drawInJoysketch(page);
  const shown = await canvasPicture(page);
  await page.click('#copy-link');
  await waitFor(page, () => window.pcsim.runLink !== null);
  const link = await page.evaluate(() => window.pcsim.runLink);
  assert.match(link, /\/joysketch\.html#run=[A-Za-z0-9_-]+$/);
  assert.equal(await page.evaluate(() => location.href), link, 'the run is in the address');

  const fresh = await openRunPage(link.slice(run.site.url.length));
  assert.equal(await waitForExit(fresh, 15000), 0);
  assert.equal(firstDifference(await canvasPicture(fresh), shown), null);
  assert.deepEqual([...page.errors, ...fresh.errors], []);
});

// The address of a link to the script, as "Copy link" makes it, on the page's own.
function linkFor(page, script) {
  return page.evaluate(async (text) => {
    const piped = new Blob([new TextEncoder().encode(text)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(piped).arrayBuffer());
    const packed = btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    return location.pathname.slice(1) + location.search + '#run=' + packed;
  }, script);
}

test('a link\'s run hands joysketch over with the stick where the run left it', async () => {
  // The run holds the stick up and to the left from the start; the page's pointer has
  // never been over the picture, so the stick it would hand over stands in the middle.
  const page = await openRunPage('joysketch.html');
  const script = 'stick A 0.25 0.25\nwait 50ms\n';
  const fresh = await openRunPage(await linkFor(page, script));
  await waitFor(fresh, () => window.pcsim.replaying === false && window.pcsim.polls > 0, 15000);
  // The page at rest sleeps until input: a pause and going on wake it, as input that
  // moves no stick.
  await fresh.click('#pause');
  await waitFor(fresh, () => window.pcsim.paused === true);
  await fresh.click('#pause');
  await waitFor(fresh, () => window.pcsim.paused === false);
  // A stick handed over would be drawn at once: ten frames give it the time to show.
  await fresh.evaluate(async () => {
    for (let frame = 0; frame < 10; ++frame) await new Promise((shown) => requestAnimationFrame(shown));
  });
  // The picture of the run's end, as a headless replay shows it.
  const replayed = replayHeadless('joysketch', script);
  assert.equal(replayed.status, 124, replayed.stderr);
  assert.equal(firstDifference(await canvasPicture(fresh), replayed.picture), null);
  assert.equal(await fresh.evaluate(() => window.pcsim.exitStatus), null);
  assert.deepEqual([...page.errors, ...fresh.errors], []);
});

test('a link\'s run replays, then the demo is the user\'s', async () => {
  // ball started by the run, ended by the user's key once the replay has ended.
  const page = await openRunPage('ball.html');
  const fresh = await openRunPage(await linkFor(page, 'wait 200ms\nkey s\nwait 500ms\nstick A none\n'));
  await waitFor(fresh, () => window.pcsim.replaying === true);
  await waitFor(fresh, () => window.pcsim.replaying === false);
  assert.equal(await fresh.evaluate(() => window.pcsim.exitStatus), null);
  const told = "ball: replaying the link's run (then the demo is yours)\nball: the replay held all 0 checks\n" +
    'ball: the replay has ended: the demo is yours';
  await waitFor(fresh, (told) => document.getElementById('status').textContent === told, 5000, told);
  await fresh.keyboard.press('x');
  assert.equal(await waitForExit(fresh), 0);
  assert.equal(await textOf(fresh, '#status'), 'Ended with exit status 0.\n' + told);
  assert.equal(await textOf(fresh, '#messages'), told + '\n');
  assert.deepEqual(fresh.errors, []);
});

// A replay's clock is the demo's polls: joysketch, which spins on the keyboard, runs
// through 20 s of its clock with nothing on its screen changing in a second or two.
// Asleep as a waiting demo is, each poll would take milliseconds, and the stretch
// hours. (How fast a replay goes is bench/run-link-figures.mjs's to measure.)
test('a link\'s run of a demo that spins runs through a still stretch', async () => {
  const page = await openRunPage('joysketch.html');
  const fresh = await openRunPage(await linkFor(page, 'stick A 0.5 0.5\nwait 20s\npress A2\nwait 1ms\nrelease A2\n'));
  assert.equal(await waitForExit(fresh, 60000), 0);
  assert.deepEqual(fresh.errors, []);
});

test('a link whose verify does not hold ends the run with status 4 and says where it went another way', async () => {
  const page = await openRunPage('ball.html');
  const fresh = await openRunPage(await linkFor(page, 'wait 100ms\nverify 0000000000000000\nwait 100ms\nkey s\n'));
  assert.equal(await waitForExit(fresh), 4);
  const wentAnotherWay =
    /^ball: the link's run:2: the run went another way \(state [0-9a-f]{16}, expected 0000000000000000\)$/m;
  assert.match(await textOf(fresh, '#messages'), wentAnotherWay);
  assert.match(await textOf(fresh, '#status'), /^Ended with exit status 4\.$/m);
  assert.match(await textOf(fresh, '#status'), wentAnotherWay);
  assert.deepEqual(fresh.errors, []);
});

// What the host tells of a replay stands in the status, in view beside the picture on a
// desktop and on a phone held sideways, and the status never says "Running." over it.
const toldInStatus = [
  {
    what: 'a replay that plays',
    script: 'wait 200ms\nkey s\nwait 5s\n',
    says: /^ball: replaying the link's run \(then the demo is yours\)$/m,
  },
  {
    what: 'a verify that does not hold',
    script: 'wait 100ms\nverify 0000000000000000\nwait 100ms\nkey s\n',
    says: /^ball: the link's run:2: the run went another way \(state [0-9a-f]{16}, expected 0000000000000000\)$/m,
  },
  {
    what: 'a script that cannot be read',
    script: 'wait 100ms\nbogus 1\n',
    says: /^ball: cannot replay the link's run:2: unknown command 'bogus'$/m,
  },
];
for (const size of [{ width: 1280, height: 800 }, { width: 844, height: 390, touch: true }]) {
  for (const told of toldInStatus) {
    test(`${size.width}x${size.height}: ${told.what}: the status says what the host told of it`, async () => {
      const page = await openRunPage('ball.html');
      const fresh = await openRunPage(await linkFor(page, told.script), size);
      await waitFor(fresh, (pattern) => new RegExp(pattern, 'm').test(document.getElementById('status').textContent),
        5000, told.says.source);
      assert.equal(await isInView(fresh, '#status'), true, 'the status is in view');
      assert.doesNotMatch(await textOf(fresh, '#status'), /Running/);
      assert.deepEqual(fresh.errors, []);
    });
  }
}

test('a run of a demo with arguments names them in its replay lines', async () => {
  const page = await openRunPage('joymon.html?args=1');
  await waitFor(page, () => window.pcsim.polls > 0);
  const saved = await savedRun(page);
  assert.match(saved.text, /^# A run of joymon, with the arguments 1, saved as a script of its input\.$/m);
  assert.match(saved.text, /^# Replay it headless: PCSIM_SCRIPT=joymon-1\.script build\/bin\/joymon 1$/m);
});

test('a saved run dropped on the picture replays it', async () => {
  const page = await openRunPage('joysketch.html');
  await drawInJoysketch(page);
  const shown = await canvasPicture(page);
  const saved = await savedRun(page);

  const other = await openRunPage('joysketch.html');
  await waitFor(other, () => document.getElementById('screen').width === 320);
  // A drop as the browser delivers one; the page starts again with the run.
  await startsAgainAfter(other, () => other.evaluate((text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], 'joysketch-1.script', { type: 'text/plain' }));
    const drop = new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true });
    document.getElementById('screen').dispatchEvent(drop);
  }, saved.text));
  assert.equal(await waitForExit(other, 15000), 0);
  assert.equal(firstDifference(await canvasPicture(other), shown), null);
  assert.match(await textOf(other, '#messages'), /replaying joysketch-1\.script/);
});

// Record GIF in the page: the browser downloads NAME-N.gif, the same bytes as the native
// recording of the same run. The run saved with "Save run" after a recording holds its
// `record` and `stop`, and replayed headless natively it writes its GIF, which must be
// the page's byte for byte: a run keyed live in ball (mode 13h), primdirect drawing
// between its polls, a saved native run of joymon (text mode) replayed by link with a
// recording during the replay, and one still recording when the demo ends.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  downloaded, pagesWithDownloads, runHeadless, siteInBrowser, textOf, waitFor, waitForExit,
} from './support.mjs';

const run = siteInBrowser();

const openPageWithDownloads = pagesWithDownloads(run);
async function openRecordingPage(address) {
  const page = await openPageWithDownloads(address);
  await waitFor(page, () => !document.getElementById('record-gif').disabled, 10000);
  return page;
}

// The file of that name once the browser has written it whole.
async function downloadedFile(page, name) {
  return (await downloaded(page, (file) => file === name, `${name} is downloaded within 10 s`, 10000)).data;
}

async function clickRecord(page) {
  await page.click('#record-gif');
}

// The native demo replaying the script headless; the GIF it recorded as name.
function gifOfHeadlessReplay(demo, script, name) {
  const { stderr, gif } = runHeadless(demo, script, (folder) => ({ gif: fs.readFileSync(path.join(folder, name)) }));
  assert.doesNotMatch(stderr, /went another way/);
  return gif;
}

// Where two files first differ, or null.
function firstDifferentByte(actual, expected) {
  if (actual.equals(expected)) return null;
  let at = 0;
  while (at < actual.length && at < expected.length && actual[at] === expected[at]) ++at;
  return `${actual.length} bytes, expected ${expected.length}; they differ from byte ${at} on`;
}

test('a GIF recorded in ball is downloaded as ball-1.gif, byte for byte the native recording of the run', async () => {
  const page = await openRecordingPage('ball.html');
  assert.equal(await page.$eval('#record-gif', (button) => button.textContent), 'Record GIF');
  await page.focus('#screen');
  await page.keyboard.press('s');
  await waitFor(page, () => window.pcsim.delays > 10);
  await clickRecord(page);
  await waitFor(page, () => window.pcsim.recording === 'ball-1.gif');
  assert.equal(await page.$eval('#record-gif', (button) => button.getAttribute('aria-pressed')), 'true');
  assert.match(await textOf(page, '#run-note'), /^Recording ball-1\.gif: Record GIF again stops it\.$/);
  const delays = await page.evaluate(() => window.pcsim.delays);
  await waitFor(page, (delays) => window.pcsim.delays > delays + 60, 5000, delays);
  await clickRecord(page);
  const gif = await downloadedFile(page, 'ball-1.gif');
  assert.equal(await page.evaluate(() => window.pcsim.recording), null);
  assert.equal(await textOf(page, '#run-note'), 'Saved ball-1.gif.');
  assert.equal(gif.subarray(0, 6).toString('latin1'), 'GIF89a');
  assert.deepEqual([gif.readUInt16LE(6), gif.readUInt16LE(8)], [640, 480]);

  await page.click('#save-run');
  const script = (await downloadedFile(page, 'ball-2.script')).toString();
  assert.match(script, /^record ball-1 640x480$/m);
  assert.match(script, /^stop$/m);
  assert.equal(firstDifferentByte(gif, gifOfHeadlessReplay('ball', script, 'ball-1.gif')), null);
  assert.deepEqual(page.errors, []);
});

// primdirect draws between its keyboard polls, spinning on them: the recording's looks
// must meet the same polls as the headless recording's.
test('a GIF of primdirect drawing between its polls is the native recording of the run', async () => {
  const page = await openRecordingPage('primdirect.html');
  await waitFor(page, () => window.pcsim.polls > 1000);
  await clickRecord(page);
  await waitFor(page, () => window.pcsim.recording === 'primdirect-1.gif');
  const polls = await page.evaluate(() => window.pcsim.polls);
  await waitFor(page, (polls) => window.pcsim.polls > polls + 200000, 10000, polls);
  await clickRecord(page);
  const gif = await downloadedFile(page, 'primdirect-1.gif');
  await page.click('#save-run');
  const script = (await downloadedFile(page, 'primdirect-2.script')).toString();
  assert.match(script, /^record primdirect-1 640x480$/m);
  assert.equal(firstDifferentByte(gif, gifOfHeadlessReplay('primdirect', script, 'primdirect-1.gif')), null);
  assert.deepEqual(page.errors, []);
});

test('a GIF recorded while a saved run of joymon replays is the native recording of the run', async () => {
  // A native run of joymon (text mode) with stick A moving; then recorded in the page
  // during its replay, from a link.
  let script = '# joymon with stick A moving\n';
  for (let step = 0; step <= 40; ++step) script += `stick A ${(step / 40).toFixed(3)} 0.5\nwait 50ms\n`;
  const probe = await openRecordingPage('joymon.html');
  const link = await probe.evaluate(async (text) => {
    const piped = new Blob([new TextEncoder().encode(text)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(piped).arrayBuffer());
    const packed = btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    return 'joymon.html#run=' + packed;
  }, script);
  const page = await openRecordingPage(link);
  await waitFor(page, () => window.pcsim.replaying === true);
  await clickRecord(page);
  await waitFor(page, () => window.pcsim.recording === 'joymon-1.gif');
  await waitFor(page, () => window.pcsim.replaying === false, 10000);
  await clickRecord(page);
  const gif = await downloadedFile(page, 'joymon-1.gif');
  await page.click('#save-run');
  const saved = (await downloadedFile(page, 'joymon-2.script')).toString();
  assert.match(saved, /^record joymon-1 640x480$/m);
  assert.match(saved, /^stick A 1 0\.5\d*$/m, 'the replay is in the run saved');
  assert.equal(firstDifferentByte(gif, gifOfHeadlessReplay('joymon', saved, 'joymon-1.gif')), null);
  assert.deepEqual([...probe.errors, ...page.errors], []);
});

test('a recording still open when the demo ends is finished then, as natively', async () => {
  const page = await openRecordingPage('ball.html');
  await page.focus('#screen');
  await page.keyboard.press('s');
  await page.keyboard.down('Control');
  await page.keyboard.down('Shift');
  await page.keyboard.press('F5');
  await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
  await waitFor(page, () => window.pcsim.recording === 'ball-1.gif');
  const delays = await page.evaluate(() => window.pcsim.delays);
  await waitFor(page, (delays) => window.pcsim.delays > delays + 30, 5000, delays);
  await page.keyboard.press('x');
  assert.equal(await waitForExit(page), 0);
  const gif = await downloadedFile(page, 'ball-1.gif');
  assert.ok(await page.$eval('#record-gif', (button) => button.disabled), 'nothing records after the end');
  await page.click('#save-run');
  const script = (await downloadedFile(page, 'ball-2.script')).toString();
  assert.match(script, /^record ball-1 640x480$/m);
  assert.doesNotMatch(script, /^stop$/m);
  assert.equal(firstDifferentByte(gif, gifOfHeadlessReplay('ball', script, 'ball-1.gif')), null);
  assert.deepEqual(page.errors, []);
});

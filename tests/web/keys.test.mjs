// The page's keys and readers: Tab and Shift+Tab leave the picture, the browser keeps
// its own shortcuts, Pause stops the demo's clock and goes on, and the page names its
// buttons and explains its words.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { differenceOnceShown, headlessSnapshot, openPage, siteInBrowser, textOf, waitFor, waitForExit } from './support.mjs';

const run = siteInBrowser();

// Whether each key typed reached the browser's own handling: the page notes, after
// the demo's handler, whether the key's default was prevented.
function noteKeys() {
  window.keysKept = [];
  window.addEventListener('keydown', (event) => window.keysKept.push([event.key, event.defaultPrevented]));
}

async function press(page, key, modifier) {
  if (modifier) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  if (modifier) await page.keyboard.up(modifier);
}

test('Tab and Shift+Tab move the focus off the picture and back, and no demo sees them', async () => {
  const page = await openPage(run.browser, run.site, 'figure.html', { init: noteKeys });
  await waitFor(page, () => window.pcsim.polls > 0);
  await page.focus('#screen');
  await press(page, 'Tab');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
  await press(page, 'Tab', 'Shift');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await press(page, 'Tab', 'Shift');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
  // figure ends on any key it gets.
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null);
  await page.focus('#screen');
  await press(page, 'x');
  assert.equal(await waitForExit(page), 0);
  await page.done();
});

test('the browser keeps Alt with a key, F11, F12 and Ctrl+Tab; the demo gets the other keys', async () => {
  const page = await openPage(run.browser, run.site, 'figure.html', { init: noteKeys });
  await waitFor(page, () => window.pcsim.polls > 0);
  await page.focus('#screen');
  const browserKeys = [['ArrowLeft', 'Alt'], ['F11'], ['F12'], ['Tab', 'Control']];
  for (const [key, modifier] of browserKeys) await press(page, key, modifier);
  await page.focus('#screen');
  const kept = await page.evaluate(() => window.keysKept.filter(([key]) => !['Alt', 'Control'].includes(key)));
  assert.deepEqual(kept, browserKeys.map(([key]) => [key, false]));
  // figure ends on any key it gets.
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null, 'figure had none of them');
  // A key for the demo is kept from the browser (the arrow does not scroll).
  await press(page, 'ArrowDown');
  assert.equal(await waitForExit(page), 0);
  assert.deepEqual(await page.evaluate(() => window.keysKept.at(-1)), ['ArrowDown', true]);
  await page.done();
});

// Presses the key with the modifiers held.
async function chord(page, key, ...modifiers) {
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
}

test('Ctrl with a letter is the demo\'s alone; Ctrl+Shift with a letter, with a digit, the zoom stay the browser\'s', async () => {
  const page = await openPage(run.browser, run.site, 'figure.html', { init: noteKeys });
  await waitFor(page, () => window.pcsim.polls > 0);
  await page.focus('#screen');
  const browserKeys = [['L', 'Control', 'Shift'], ['1', 'Control'], ['-', 'Control'], ['=', 'Control'],
    ['l', 'Meta']];
  for (const [key, ...modifiers] of browserKeys) await chord(page, key, ...modifiers);
  await page.focus('#screen');
  const modifiers = ['Control', 'Shift', 'Meta'];
  const kept = await page.evaluate((modifiers) => window.keysKept.filter(([key]) => !modifiers.includes(key)),
    modifiers);
  assert.deepEqual(kept, browserKeys.map(([key]) => [key, false]), 'the browser does what they do');
  // figure ends on any key it gets.
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null, 'figure had none of them');
  // Ctrl+L ends figure and does not go to the address bar as well.
  await chord(page, 'l', 'Control');
  assert.equal(await waitForExit(page), 0);
  assert.deepEqual(await page.evaluate(() => window.keysKept.at(-1)), ['l', true]);
  await page.done();
});

// The demo's delays so far, once the page has drawn the given number of frames more.
const delaysAfterFrames = (page, frames) => page.evaluate((frames) => new Promise((resolve) => {
  const next = (left) => (left === 0 ? resolve(window.pcsim.delays) : requestAnimationFrame(() => next(left - 1)));
  next(frames);
}), frames);

test('Pause stops the demo\'s clock and says so; the Pause key goes on', async () => {
  const start = headlessSnapshot('ball', 'wait 1ms\nsnap start\nkey x\nkey y\n', 'start');
  const page = await openPage(run.browser, run.site, 'ball.html');
  assert.equal(await differenceOnceShown(page, start.picture), null);
  await press(page, 'a');
  await waitFor(page, () => window.pcsim.delays > 10);
  await page.click('#pause');
  await waitFor(page, () => window.pcsim.paused);
  assert.match(await textOf(page, '#status'), /^Paused/);
  assert.equal(await page.$eval('#pause', (button) => button.getAttribute('aria-pressed')), 'true');
  const pausedAt = await delaysAfterFrames(page, 2);
  await page.focus('#screen');
  // A key while paused is not taken: the ball would end on it.
  await press(page, 'b');
  assert.equal(await delaysAfterFrames(page, 30), pausedAt, 'no step while paused');

  await press(page, 'Pause');
  await waitFor(page, () => !window.pcsim.paused);
  assert.equal(await textOf(page, '#status'), 'Running.');
  await waitFor(page, (pausedAt) => window.pcsim.delays > pausedAt + 10, 5000, pausedAt);
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null);
  await press(page, 'b');
  assert.equal(await waitForExit(page), 0);
  assert.deepEqual(page.errors, []);
  await page.done();
});

test('the buttons are named for readers, the picture is described and the PC\'s words explained', async () => {
  const page = await openPage(run.browser, run.site, 'palette.html');
  const names = await page.$$eval('main.demo button', (buttons) =>
    buttons.map((button) => (button.getAttribute('aria-label') || button.textContent).replace(/\s+/g, ' ').trim()));
  assert.deepEqual(names, ['Key', 'Button 1', 'Button 2', 'Pause', 'Restart', 'Full screen', 'Screenshot',
    'Record GIF', 'Save run', 'Copy link', 'Slower', 'Faster', 'Step', 'Step to next call', 'Inspector']);
  const described = await page.$eval('#screen', (canvas) => document.getElementById(canvas.getAttribute('aria-describedby')).textContent);
  assert.match(described, /Hello Palette World/);
  const words = await page.$$eval('.glossary dt', (terms) => terms.map((term) => term.textContent));
  for (const word of ['Mode 13h', 'DAC', 'BIOS', 'Game port', 'Two-code key', 'South and East buttons', 'Exit status']) {
    assert.ok(words.includes(word), `${word} is explained`);
  }
  await page.done();
});

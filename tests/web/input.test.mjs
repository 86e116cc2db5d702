// Input in the browser: keys kept from the browser, the pointer and a touch screen as
// joystick A in joysketch, a gamepad made up through navigator.getGamepads in joymon,
// and the screenshot button.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import {
  boxOf, canvasPicture, decodePng, demoHasTakenInput, differenceOnceShown, dotDrawnAt, headlessSnapshot, openPage,
  siteInBrowser, waitFor, waitForExit,
} from './support.mjs';

const run = siteInBrowser();

test('joysketch draws where the pointer goes, steps the colour on button 1, ends on button 2', async () => {
  const page = await openPage(run.browser, run.site, 'joysketch.html');
  await waitFor(page, () => document.getElementById('screen').width === 320);
  const box = await boxOf(page, '#screen');
  const at = (x, y) => [box.x + (x * box.width) / 320, box.y + (y * box.height) / 200];
  const drawnAt = (x, y, colour) => dotDrawnAt(page, x, y, colour);
  const stroke = async (y) => {
    for (let x = 80; x <= 240; x += 8) {
      await page.mouse.move(...at(x, y));
      await drawnAt(x, y);
    }
  };
  const colourAlong = async (y) => {
    const { width, pixels } = await canvasPicture(page);
    const row = new Set();
    for (let x = 70; x < 250; ++x) {
      for (const dy of [-1, 0, 1]) if (pixels[(y + dy) * width + x]) row.add(pixels[(y + dy) * width + x]);
    }
    return [...row];
  };

  await stroke(60);
  assert.deepEqual(await colourAlong(60), [0x0000aa], 'a blue trail');
  // Button 1 held, the stick moved: the dot there is in the next colour once the demo
  // has seen the press.
  await page.mouse.down();
  await page.mouse.move(...at(80, 140));
  await drawnAt(80, 140, 0x00aa00);
  await page.mouse.up();
  await stroke(140);
  assert.deepEqual(await colourAlong(140), [0x00aa00], 'then a green one');
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null);
  await page.mouse.down({ button: 'right' });
  assert.equal(await waitForExit(page), 0);
  await page.mouse.up({ button: 'right' });
  assert.deepEqual(page.errors, []);
  await page.done();
});

test('a gamepad plugged in while joymon runs becomes joystick A, its South button button 1', async () => {
  // The Gamepad API as the page sees it, with pads that the test plugs in and moves.
  const page = await openPage(run.browser, run.site, 'joymon.html', {
    init: () => {
      window.testPads = [null, null, null, null];
      navigator.getGamepads = () => window.testPads;
    },
  });
  const shows = async (script) => {
    const expected = headlessSnapshot('joymon', script + 'wait 1ms\nsnap live\nkey x\n', 'live');
    return differenceOnceShown(page, expected.picture);
  };
  // No pad: the pointer is joystick A, at the centre until it moves.
  assert.equal(await shows('stick A 0.5 0.5\n'), null);

  await page.evaluate(() => {
    const button = (pressed) => ({ pressed, touched: pressed, value: pressed ? 1 : 0 });
    window.testPads[0] = {
      id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
      axes: [0.5, -0.5, 0, 0], buttons: [button(false), button(false), button(false), button(false)],
    };
  });
  // A demo at rest takes a pad plugged in with the next input, here the pointer.
  const box = await boxOf(page, '#screen');
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  assert.equal(await shows('stick A 0.75 0.25\n'), null);
  await page.evaluate(() => { window.testPads[0].buttons[0] = { pressed: true, touched: true, value: 1 }; });
  assert.equal(await shows('stick A 0.75 0.25\npress A1\n'), null);
  await page.evaluate(() => {
    window.testPads[1] = { ...window.testPads[0], index: 1, axes: [-1, 1], buttons: [] };
  });
  assert.equal(await shows('stick A 0.75 0.25\npress A1\nstick B 0 1\n'), null);

  await page.keyboard.press('q');
  assert.equal(await waitForExit(page), 0);
  await page.done();
});

test('keys that the demos need neither scroll nor reload the page while the canvas has them', async () => {
  const page = await openPage(run.browser, run.site, 'primdirect.html', { width: 700, height: 400 });
  await page.evaluate(() => { window.notReloaded = true; });
  // Each key ends one of primdirect's three phases, once the first has begun.
  await waitFor(page, () => document.getElementById('screen').width === 320 && window.pcsim.polls > 0);
  for (const key of ['PageDown', 'F5', 'ArrowDown']) {
    await page.keyboard.press(key);
    await demoHasTakenInput(page);
  }
  assert.equal(await waitForExit(page), 0);
  assert.equal(await page.evaluate(() => window.notReloaded), true);
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  const scrolls = await page.evaluate(() => document.documentElement.scrollHeight > window.innerHeight);
  assert.ok(scrolls, 'the page can scroll');
  await page.done();
});

// What the page offers for download: each link that it clicks, with the name and the
// bytes of its file, kept in the page instead of saved.
function keepDownloads() {
  window.offered = [];
  const blobs = new Map();
  const makeUrl = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = makeUrl(blob);
    blobs.set(url, blob);
    return url;
  };
  HTMLAnchorElement.prototype.click = function () {
    if (!this.download || !blobs.has(this.href)) return;
    const name = this.download;
    blobs.get(this.href).arrayBuffer().then((data) => {
      let bytes = '';
      for (const byte of new Uint8Array(data)) bytes += String.fromCharCode(byte);
      window.offered.push({ name, data: btoa(bytes) });
    });
  };
}

// A PNG of 1600x1200 is encoded by the browser in its own time: on a busy machine that
// takes seconds.
async function nextDownload(page, count) {
  await waitFor(page, (count) => window.offered.length >= count, 20000, count);
  const { name, data } = await page.evaluate((count) => window.offered[count - 1], count);
  return { name, data: Buffer.from(data, 'base64') };
}

test('the screenshot button saves the picture at 4:3 as NAME-1.png, as Ctrl+F5 does', async () => {
  const expected = headlessSnapshot('figure', 'wait 1ms\nsnap figure\nkey x\n', 'figure').picture;
  const page = await openPage(run.browser, run.site, 'figure.html', { init: keepDownloads });
  assert.equal(await differenceOnceShown(page, expected), null);
  await page.click('#screenshot');
  const download = await nextDownload(page, 1);
  assert.equal(download.name, 'figure-1.png');
  const shot = decodePng(download.data);
  assert.deepEqual([shot.width, shot.height], [1600, 1200]);
  // Each pixel 5 wide and 6 tall.
  for (let i = 0; i < expected.pixels.length; ++i) {
    const [x, y] = [i % 320, Math.floor(i / 320)];
    assert.equal(shot.pixels[(y * 6 + 5) * 1600 + x * 5 + 4], expected.pixels[i], `pixel (${x}, ${y})`);
    assert.equal(shot.pixels[y * 6 * 1600 + x * 5], expected.pixels[i], `pixel (${x}, ${y})`);
  }
  await page.keyboard.down('Control');
  await page.keyboard.press('F5');
  await page.keyboard.up('Control');
  assert.equal((await nextDownload(page, 2)).name, 'figure-2.png');
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null, 'Ctrl+F5 does not reach the demo');
  await page.done();
});

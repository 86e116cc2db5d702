// Input in chromium: the pointer as joystick A in joysketch, and a gamepad, made up
// through navigator.getGamepads, as joystick A in joymon.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  differenceOnceShown, headlessSnapshot, launchBrowser, openPage, serveSite, waitForExit,
} from './support.mjs';

let site;
let browser;
before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// The canvas's picture as 0xRRGGBB numbers (the backing store, 320x200 in mode 13h).
async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const pixels = [];
    for (let i = 0; i < data.length; i += 4) pixels.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return { width: canvas.width, pixels };
  });
}

test('joysketch draws where the pointer goes, steps the colour on button 1 and ends on button 2', async () => {
  const page = await openPage(browser, site, 'joysketch.html');
  await page.waitForFunction(() => document.getElementById('screen').width === 320);
  const box = await page.locator('#screen').boundingBox();
  const at = (x, y) => [box.x + (x * box.width) / 320, box.y + (y * box.height) / 200];
  const stroke = async (y) => {
    for (let x = 80; x <= 240; x += 8) {
      await page.mouse.move(...at(x, y));
      await page.waitForTimeout(10);
    }
  };
  const colourAlong = async (y) => {
    const { width, pixels } = await canvasPixels(page);
    const row = new Set();
    for (let x = 70; x < 250; ++x) {
      for (const dy of [-1, 0, 1]) if (pixels[(y + dy) * width + x]) row.add(pixels[(y + dy) * width + x]);
    }
    return [...row];
  };

  await stroke(60);
  assert.deepEqual(await colourAlong(60), [0x0000aa], 'a blue trail');
  await page.mouse.down();
  await page.waitForTimeout(50);
  await page.mouse.up();
  await stroke(140);
  assert.deepEqual(await colourAlong(140), [0x00aa00], 'then a green one');
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null);
  await page.mouse.down({ button: 'right' });
  assert.equal(await waitForExit(page), 0);
  await page.mouse.up({ button: 'right' });
  assert.deepEqual(page.errors, []);
});

test('a gamepad plugged in while joymon runs becomes joystick A, its South button button 1', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  // The Gamepad API as the page sees it, with pads that the test plugs in and moves.
  await context.addInitScript(() => {
    window.testPads = [null, null, null, null];
    navigator.getGamepads = () => window.testPads;
  });
  const page = await context.newPage();
  await page.goto(site.url + 'joymon.html');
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
  assert.equal(await shows('stick A 0.75 0.25\n'), null);
  await page.evaluate(() => { window.testPads[0].buttons[0] = { pressed: true, touched: true, value: 1 }; });
  assert.equal(await shows('stick A 0.75 0.25\npress A1\n'), null);
  await page.evaluate(() => {
    window.testPads[1] = { ...window.testPads[0], index: 1, axes: [-1, 1], buttons: [] };
  });
  assert.equal(await shows('stick A 0.75 0.25\npress A1\nstick B 0 1\n'), null);

  await page.keyboard.press('q');
  assert.equal(await waitForExit(page), 0);
  await context.close();
});

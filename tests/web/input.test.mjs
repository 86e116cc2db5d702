// Input in chromium: keys kept from the browser, the pointer and a touch screen as
// joystick A in joysketch, a gamepad made up through navigator.getGamepads in joymon,
// and the screenshot button.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import {
  decodePng, demoHasTakenInput, differenceOnceShown, headlessSnapshot, openPage, siteInBrowser, waitForExit,
} from './support.mjs';

const run = siteInBrowser();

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

test('joysketch draws where the pointer goes, steps the colour on button 1, ends on button 2', async () => {
  const page = await openPage(run.browser, run.site, 'joysketch.html');
  await page.waitForFunction(() => document.getElementById('screen').width === 320);
  const box = await page.locator('#screen').boundingBox();
  const at = (x, y) => [box.x + (x * box.width) / 320, box.y + (y * box.height) / 200];
  const stroke = async (y) => {
    for (let x = 80; x <= 240; x += 8) {
      await page.mouse.move(...at(x, y));
      await demoHasTakenInput(page);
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
  await demoHasTakenInput(page);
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
  const context = await run.browser.newContext({ viewport: { width: 1400, height: 900 } });
  // The Gamepad API as the page sees it, with pads that the test plugs in and moves.
  await context.addInitScript(() => {
    window.testPads = [null, null, null, null];
    navigator.getGamepads = () => window.testPads;
  });
  const page = await context.newPage();
  await page.goto(run.site.url + 'joymon.html');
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

test('keys that the demos need neither scroll nor reload the page while the canvas has them', async () => {
  const context = await run.browser.newContext({ viewport: { width: 700, height: 400 } });
  const page = await context.newPage();
  await page.goto(run.site.url + 'primdirect.html');
  await page.evaluate(() => { window.notReloaded = true; });
  // Each key ends one of primdirect's three phases, once the first has begun.
  await page.waitForFunction(() => document.getElementById('screen').width === 320 && window.pcsim.polls > 0);
  for (const key of ['PageDown', 'F5', 'ArrowDown']) {
    await page.keyboard.press(key);
    await demoHasTakenInput(page);
  }
  assert.equal(await waitForExit(page), 0);
  assert.equal(await page.evaluate(() => window.notReloaded), true);
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  const scrolls = await page.evaluate(() => document.documentElement.scrollHeight > window.innerHeight);
  assert.ok(scrolls, 'the page can scroll');
  await context.close();
});

test('on a touch screen a finger on the picture is joystick A, the two buttons below its buttons', async () => {
  const viewport = { width: 800, height: 900 };
  const context = await run.browser.newContext({ hasTouch: true, isMobile: true, viewport });
  const page = await context.newPage();
  await page.goto(run.site.url + 'joysketch.html');
  await page.waitForFunction(() => document.getElementById('screen').width === 320);
  assert.equal(await page.isVisible('#touch-buttons'), true);
  const box = await page.locator('#screen').boundingBox();
  await page.touchscreen.tap(box.x + box.width * 0.25, box.y + box.height * 0.75);
  await page.waitForFunction(() => {
    const canvas = document.getElementById('screen');
    // BIOS X 1..319 and Y 1..199: a quarter across and three quarters down.
    const pixel = canvas.getContext('2d').getImageData(80, 150, 1, 1).data;
    return pixel[2] === 0xaa;
  }, null, { timeout: 3000 });
  await page.locator('#button2').dispatchEvent('touchstart');
  assert.equal(await waitForExit(page), 0);
  await context.close();
});

test('the screenshot button saves the picture at 4:3 as NAME-1.png, as Ctrl+F5 does', async () => {
  const expected = headlessSnapshot('figure', 'wait 1ms\nsnap figure\nkey x\n', 'figure').picture;
  const page = await openPage(run.browser, run.site, 'figure.html');
  assert.equal(await differenceOnceShown(page, expected), null);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#screenshot')]);
  assert.equal(download.suggestedFilename(), 'figure-1.png');
  const shot = decodePng(fs.readFileSync(await download.path()));
  assert.deepEqual([shot.width, shot.height], [1600, 1200]);
  // Each pixel 5 wide and 6 tall.
  for (let i = 0; i < expected.pixels.length; ++i) {
    const [x, y] = [i % 320, Math.floor(i / 320)];
    assert.equal(shot.pixels[(y * 6 + 5) * 1600 + x * 5 + 4], expected.pixels[i], `pixel (${x}, ${y})`);
    assert.equal(shot.pixels[y * 6 * 1600 + x * 5], expected.pixels[i], `pixel (${x}, ${y})`);
  }
  const [second] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Control+F5')]);
  assert.equal(second.suggestedFilename(), 'figure-2.png');
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null, 'Ctrl+F5 does not reach the demo');
});

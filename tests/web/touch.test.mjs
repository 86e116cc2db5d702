// Every demo by touch alone, on a phone's screen (390x844): the Key button starts,
// steps and ends the demos that wait for keys, a finger on the picture is joystick A,
// and Button 1 and Button 2 are its buttons.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { boxOf, isShown, openPage, siteInBrowser, tap, textOf, waitFor, waitForExit } from './support.mjs';

const run = siteInBrowser();
const phone = { width: 390, height: 844, touch: true };

// The canvas's picture as a string of its bytes, to tell that it changed.
const pictureOf = (page) => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let sum = 0;
  for (let i = 0; i < data.length; i += 4) sum = (sum * 31 + data[i] + data[i + 1] * 7 + data[i + 2] * 13) % 1000000007;
  return `${canvas.width}x${canvas.height}:${sum}`;
});

// Each demo's taps of the Key button, and what shows that each but the last was taken:
// the demo delays (moves in time) or its picture changes.
const demos = [
  { name: 'figure', taps: ['end'] },
  { name: 'primdirect', taps: ['picture', 'picture', 'end'] },
  { name: 'primitives', taps: ['picture', 'picture', 'end'] },
  { name: 'ball', taps: ['delays', 'end'] },
  { name: 'clipball', taps: ['delays', 'end'] },
  { name: 'palette', taps: ['delays', 'end'] },
  { name: 'joymon', taps: ['end'] },
  { name: 'portbits', taps: ['end'] },
];

for (const demo of demos) {
  test(`${demo.name} starts, steps and ends by taps of the Key button`, async () => {
    const page = await openPage(run.browser, run.site, demo.name + '.html', phone);
    await waitFor(page, () => window.pcsim.polls > 0 && !document.getElementById('screenshot').disabled);
    assert.equal(await textOf(page, '#key'), 'Key');
    assert.equal(await isShown(page, '#key'), true);
    for (const step of demo.taps) {
      const before = { picture: await pictureOf(page), delays: await page.evaluate(() => window.pcsim.delays) };
      await tap(page, '#key');
      if (step === 'end') break;
      if (step === 'delays') {
        await waitFor(page, (delays) => window.pcsim.delays > delays + 5, 5000, before.delays);
      } else {
        await page.waitForFunction(async (picture) => {
          const canvas = document.getElementById('screen');
          const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
          let sum = 0;
          for (let i = 0; i < data.length; i += 4) sum = (sum * 31 + data[i] + data[i + 1] * 7 + data[i + 2] * 13) % 1000000007;
          return `${canvas.width}x${canvas.height}:${sum}` !== picture;
        }, { timeout: 5000, polling: 50 }, before.picture);
      }
      assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null, `${demo.name} runs on after a tap`);
    }
    assert.equal(await waitForExit(page), 0);
    assert.equal(await textOf(page, '#status'), 'Ended with exit status 0.');
    assert.deepEqual(page.errors, []);
    await page.done();
  });
}

test('joysnap and joypots need no touch: they report and end', async () => {
  for (const name of ['joysnap', 'joypots']) {
    const page = await openPage(run.browser, run.site, name + '.html', phone);
    assert.equal(await waitForExit(page), 0, name);
    await page.done();
  }
});

test('joysketch draws where the finger is, steps the colour on Button 1, ends on Button 2', async () => {
  const page = await openPage(run.browser, run.site, 'joysketch.html', phone);
  await waitFor(page, () => document.getElementById('screen').width === 320 && window.pcsim.polls > 0);
  const box = await boxOf(page, '#screen');
  // The colours drawn within two pixels of (x, y).
  const coloursNear = (x, y) => page.evaluate(([x, y]) => {
    const data = document.getElementById('screen').getContext('2d').getImageData(x - 2, y - 2, 5, 5).data;
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4) {
      const colour = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      if (colour !== 0) colours.add(colour);
    }
    return [...colours];
  }, [x, y]);
  const drawnNear = async (x, y) => {
    await page.waitForFunction(([x, y]) => {
      const data = document.getElementById('screen').getContext('2d').getImageData(x - 2, y - 2, 5, 5).data;
      return data.some((value, i) => i % 4 !== 3 && value !== 0);
    }, { timeout: 5000, polling: 20 }, [x, y]);
    return coloursNear(x, y);
  };
  // A quarter across and three quarters down.
  await page.touchscreen.tap(box.x + box.width * 0.25, box.y + box.height * 0.75);
  assert.deepEqual(await drawnNear(80, 150), [0x0000aa], 'a blue dot');
  assert.equal(await textOf(page, '#button1'), 'Button 1');
  await tap(page, '#button1');
  await page.touchscreen.tap(box.x + box.width * 0.75, box.y + box.height * 0.25);
  assert.deepEqual(await drawnNear(240, 50), [0x00aa00], 'then a green one');
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null);
  const button2 = await boxOf(page, '#button2');
  await page.touchscreen.touchStart(button2.x + button2.width / 2, button2.y + button2.height / 2);
  assert.equal(await waitForExit(page), 0);
  await page.touchscreen.touchEnd();
  assert.deepEqual(page.errors, []);
  await page.done();
});

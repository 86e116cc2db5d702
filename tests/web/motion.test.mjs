// Demos that move in time, in the browser: ball's steps and palette's colour cycling,
// watched frame by frame on the canvas: that they move and cycle as the headless runs
// do, not at what rate (bench/web-figures.sh measures the rates).

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  differenceOnceShown, headlessSnapshot, openPage, siteInBrowser, waitForExit,
} from './support.mjs';

const run = siteInBrowser();

// Runs in the page: for the given time, at every animation frame, what probe(pixels)
// says of the canvas (RGBA bytes of its 320x200 picture), with the frame's time in ms.
// The probe's source is evaluated as the test's own script, which the page's safety
// policy allows (the page itself may not make functions of text).
export function watchCanvas(page, milliseconds, probe) {
  return page.evaluate(`(${watch})(${milliseconds}, function (pixels, width) { ${probe} })`);
}

function watch(milliseconds, probe) {
  return new Promise((resolve) => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d', { willReadFrequently: true });
    const samples = [];
    let start = null;
    function frame(time) {
      start ??= time;
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      samples.push({ time: time - start, value: probe(pixels, canvas.width) });
      if (time - start < milliseconds) requestAnimationFrame(frame); else resolve(samples);
    }
    requestAnimationFrame(frame);
  });
}

test('ball moves right once a key starts it, never back', async () => {
  const page = await openPage(run.browser, run.site, 'ball.html');
  const start = headlessSnapshot('ball', 'wait 1ms\nsnap start\nkey x\nkey y\n', 'start');
  assert.equal(await differenceOnceShown(page, start.picture), null);
  await page.keyboard.press('a');
  // The ball's left column: the first column with at least 3 yellow pixels (the random
  // background has single pixels only). It starts at x 100 and moves right.
  const ballX = `
    for (let x = 0; x < width; ++x) {
      let yellow = 0;
      for (let y = 0; y < 200; ++y) {
        const i = (y * width + x) * 4;
        if (pixels[i] === 255 && pixels[i + 1] === 255 && pixels[i + 2] === 85) ++yellow;
      }
      if (yellow >= 3) return x;
    }
    return -1;`;
  const samples = (await watchCanvas(page, 1500, ballX)).filter((sample) => sample.value > 100);
  assert.ok(samples.length > 40, `${samples.length} frames with the ball moving`);
  // It moves: never back, and on by many steps over the watch. How many steps a second
  // it makes in the page's real time is a rate, which bench/web-figures.sh measures.
  for (let i = 1; i < samples.length; ++i) {
    assert.ok(samples[i].value >= samples[i - 1].value, `the ball went back at ${samples[i].time.toFixed(0)} ms`);
  }
  const moved = samples.at(-1).value - samples[0].value;
  assert.ok(moved >= 20, `the ball moved ${moved} pixels`);
  await page.keyboard.press('b');
  assert.equal(await waitForExit(page), 0);
  assert.deepEqual(page.errors, []);
  await page.done();
});

const hex = (...components) => '#' + components.map((c) => c.toString(16).padStart(2, '0')).join('');
const widen = (component) => (component << 2) | (component >> 4);

test('palette shows its texts, then cycles DAC entry 7 through the colours of the headless run', async () => {
  // The headless run's colours of entry 7, one between each two changes.
  let script = 'wait 1ms\nsnap before\nkey a\nwait 50ms\nsnap after\n';
  for (let i = 0; i < 12; ++i) script += `snap colour${i}\nwait 100ms\n`;
  script += 'key b\n';
  const before = headlessSnapshot('palette', script, 'before');
  const afterKey = headlessSnapshot('palette', script, 'after');
  const colours = [];
  for (let i = 0; i < 12; ++i) {
    const dac = headlessSnapshot('palette', script, `colour${i}`).dac;
    colours.push(hex(widen(dac[21]), widen(dac[22]), widen(dac[23])));
  }

  const page = await openPage(run.browser, run.site, 'palette.html');
  assert.equal(await differenceOnceShown(page, before.picture), null);

  // Watched at the first pixel of the text; the texts' pixels (the second prompt
  // added) are those of the headless run after the key, whatever their colour. The
  // watch starts before the key, so that the first colour, shown for 100 ms, is seen
  // however long the key takes to arrive; the second from its first frame is counted.
  const textPixel = afterKey.picture.pixels.findIndex((pixel) => pixel !== 0);
  const probe = `
    const lit = [];
    for (let p = 0; p < pixels.length; p += 4) if (pixels[p] || pixels[p + 1] || pixels[p + 2]) lit.push(p / 4);
    const colour = [0, 1, 2].map((c) => pixels[${textPixel} * 4 + c].toString(16).padStart(2, '0'));
    return { colour: '#' + colour.join(''), lit: lit.join(',') };`;
  const watching = watchCanvas(page, 2500, probe);
  await page.keyboard.press('a');
  const samples = await watching;
  const first = samples.find((s) => s.value.colour === colours[0]);
  const seenAll = samples.map((s) => s.value.colour).filter((colour, i, all) => colour !== all[i - 1]);
  assert.ok(first, `the first colour ${colours[0]} is shown (seen: ${seenAll.join(' ')})`);
  const cycled = samples
    .filter((s) => s.time >= first.time && s.time < first.time + 1000)
    .map((s) => s.value.colour)
    .filter((colour, i, all) => colour !== all[i - 1]);
  assert.deepEqual(cycled, colours.slice(0, cycled.length));
  // It cycles; how many changes a second is a rate, which bench/web-figures.sh measures.
  assert.ok(cycled.length >= 2, `${cycled.length} colours in one second`);

  const expectedLit = afterKey.picture.pixels.flatMap((pixel, i) => (pixel !== 0 ? [i] : [])).join(',');
  const cycling = samples.filter((s) => s.value.colour !== '#aaaaaa');
  assert.ok(cycling.every((s) => s.value.lit === expectedLit), 'the texts\' pixels stay as they are');
  await page.keyboard.press('b');
  assert.equal(await waitForExit(page), 0);
  assert.deepEqual(page.errors, []);
  await page.done();
});

// Watching a technique work in the page, through its own buttons, keys and pointer:
// figure slowed to 60 changes a second draws its pixels a few at a time, and stepped
// (Step, Ctrl+F9) one pixel at a time, each where the inspector says; palette stepped
// to its DAC write shows the entry and its value in the inspector, as the snapshot of
// the same moment has them; the pixel under the pointer is told with its offset worked
// out and its colour; the speed's controls and names; a run slowed and stepped replays
// exactly at full speed, headless and in the page.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  boxOf, canvasPicture, firstDifference, headlessSnapshot, pagesWithDownloads, replayHeadless, savedRun,
  siteInBrowser, sleep, textOf, waitFor, waitForExit,
} from './support.mjs';

const run = siteInBrowser();

const openWatchPage = pagesWithDownloads(run);

// The pixels of mode 13h that the canvas shows lit (not black), by offset.
const litPixels = (page) => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const lit = [];
  for (let i = 0; i < data.length; i += 4) if (data[i] | data[i + 1] | data[i + 2]) lit.push(i / 4);
  return lit;
});

const inspection = (page) => page.evaluate(() => window.pcsim.inspection);
const eightBit = (component) => (component << 2) | (component >> 4);
const rgbOf = (entry) => (eightBit(entry[0]) << 16) | (eightBit(entry[1]) << 8) | eightBit(entry[2]);

async function ctrlKey(page, key, shift = false) {
  await page.focus('#screen');
  await page.keyboard.down('Control');
  if (shift) await page.keyboard.down('Shift');
  await page.keyboard.press(key);
  if (shift) await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
}

// Where the centre of the PC's pixel (x, y) is on the page.
async function pixelOnPage(page, x, y) {
  const box = await boxOf(page, '#screen');
  return [box.x + ((x + 0.5) * box.width) / 320, box.y + ((y + 0.5) * box.height) / 200];
}

test('Slower and Faster go through the speeds, and Ctrl+F7 and Ctrl+F8 too; max is for replays', async () => {
  const page = await openWatchPage('figure.html');
  await waitFor(page, () => window.pcsim.speed === 'full' && !document.getElementById('slower').disabled);
  assert.equal(await textOf(page, '#speed'), 'Speed: full');
  assert.equal(await page.$eval('#faster', (button) => button.disabled), true, 'nothing is faster than full live');
  for (const name of ['1/4', '1/16', '1/64', '60/s', '10/s', '1/s']) {
    await page.click('#slower');
    await waitFor(page, (name) => window.pcsim.speed === name, 5000, name);
  }
  assert.equal(await textOf(page, '#speed'), 'Speed: 1/s');
  assert.equal(await page.$eval('#slower', (button) => button.disabled), true);
  await ctrlKey(page, 'F8');
  await waitFor(page, () => window.pcsim.speed === '10/s');
  await ctrlKey(page, 'F7');
  await waitFor(page, () => window.pcsim.speed === '1/s');
  for (const name of ['10/s', '60/s', '1/64', '1/16', '1/4', 'full']) {
    await page.click('#faster');
    await waitFor(page, (name) => window.pcsim.speed === name, 5000, name);
  }
  assert.equal(await page.$eval('#faster', (button) => button.disabled), true);
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null);
  assert.deepEqual(page.errors, []);
});

test('a speed the page has no name for is told, and the demo runs at full speed', async () => {
  for (const [asked, told] of [
    ['2/s', 'Speed: the speed "2/s" is not one of full, 1/4, 1/16, 1/64, 60/s, 10/s, 1/s, paused or max: ' +
      'the demo runs at full speed.'],
    ['max', 'Speed: max is a speed for replays only (a #run= link or a dropped script): the demo runs at full speed.'],
  ]) {
    const page = await openWatchPage(`figure.html?speed=${encodeURIComponent(asked)}`);
    await waitFor(page, () => document.getElementById('speed-note').textContent !== '');
    assert.equal(await textOf(page, '#speed-note'), told);
    assert.equal(await page.evaluate(() => window.pcsim.speed), 'full');
    // figure draws its whole figure at once.
    await waitFor(page, async () => {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
      let lit = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] | data[i + 1] | data[i + 2]) ++lit;
      return lit === 244;
    });
    assert.match(await textOf(page, '#messages'), new RegExp(`^figure: ${told.slice('Speed: '.length, -1)
      .replace(/[.*+?^${}()|[\]\\/]/g, '\\$&')}\n`));
    assert.deepEqual(page.errors, []);
    await page.done();
  }
});

test('figure at 60 changes a second draws its 244 pixels a few at a time, to the picture of its headless run', async () => {
  const expected = headlessSnapshot('figure', 'wait 1s\nsnap drawn\n', 'drawn').picture;
  const page = await openWatchPage('figure.html?speed=60/s');
  await waitFor(page, () => window.pcsim.speed === '60/s');
  const counts = [];
  const start = Date.now();
  for (;;) {
    const count = (await litPixels(page)).length;
    if (counts.length === 0 || counts[counts.length - 1] !== count) counts.push(count);
    if (count === 244) break;
    assert.ok(Date.now() - start < 20000, `all 244 pixels within 20 s (${counts.join(' ')})`);
    await sleep(50);
  }
  const took = Date.now() - start;
  // 244 changes at 60 a second take about 4 s, seen at many counts between.
  assert.ok(took > 2500, `took ${took} ms`);
  assert.ok(counts.length > 20, counts.join(' '));
  for (let i = 1; i < counts.length; ++i) assert.ok(counts[i] > counts[i - 1], counts.join(' '));
  assert.equal(firstDifference(await canvasPicture(page), expected), null);
  assert.deepEqual(page.errors, []);
});

test('figure started paused is stepped one pixel at a time, each where the inspector says', async () => {
  const page = await openWatchPage('figure.html?speed=paused');
  await waitFor(page, () => window.pcsim.paused === true && !document.getElementById('step').disabled);
  await page.click('#show-inspector');
  await waitFor(page, () => window.pcsim.inspection !== undefined && window.pcsim.inspection.paused);
  assert.equal(await page.$eval('#inspector', (panel) => panel.hidden), false);
  assert.deepEqual(await litPixels(page), []);
  const shown = [];
  for (let step = 1; step <= 12; ++step) {
    // The button and Ctrl+F9 in turn.
    if (step % 2 === 1) await page.click('#step');
    else await ctrlKey(page, 'F9');
    await waitFor(page, (step) => window.pcsim.inspection.changesShown === step, 5000, step);
    const seen = await inspection(page);
    assert.equal(seen.mode, 0x13);
    assert.equal(seen.changesHeld, 244);
    assert.equal(seen.lastChange.kind, 'video');
    shown.push(seen.lastChange.at);
    const x = seen.lastChange.at % 320;
    const y = Math.floor(seen.lastChange.at / 320);
    assert.equal(seen.lastChange.text, `video ${seen.lastChange.at} (${y}*320+${x} = ${seen.lastChange.at}): ` +
      `0 -> ${seen.lastChange.after}`);
    await waitFor(page, async (count) => {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
      let lit = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] | data[i + 1] | data[i + 2]) ++lit;
      return lit === count;
    }, 5000, step);
    assert.deepEqual(await litPixels(page), [...shown].sort((a, b) => a - b));
    const picture = await canvasPicture(page);
    assert.equal(picture.pixels[seen.lastChange.at], rgbOf(seen.dac[seen.lastChange.after]));
  }
  // The blue vertical line from (20, 20) down, a pixel a step.
  assert.deepEqual(shown, Array.from({ length: 12 }, (_, i) => (20 + i) * 320 + 20));
  // Made by figure's putPixel call for a vertical line: that line of its code is named
  // and marked in the code pane.
  const seen = await inspection(page);
  assert.deepEqual(seen.lastChange.site, { file: 'programs/figure/FigureLine.cpp', line: 12 });
  assert.equal(await textOf(page, '#inspector-site'), 'made at programs/figure/FigureLine.cpp:12');
  assert.deepEqual(await page.$$eval('.made-last', (lines) => lines.map((line) => line.id)),
    ['programs/figure/FigureLine.cpp-L12']);
  await page.click('#step-call');
  await waitFor(page, () => window.pcsim.inspection.changesShown === 244);
  assert.equal((await litPixels(page)).length, 244);
  assert.match(await textOf(page, '#inspector-change'), /^video \d+ \(\d+\*320\+\d+ = \d+\): 0 -> \d+$/);
  assert.deepEqual(page.errors, []);
});

test('palette stepped to its DAC write shows the entry and its value, as the snapshot of that moment has them',
  async () => {
    const page = await openWatchPage('palette.html');
    await page.click('#show-inspector');
    // Its words stand, and it waits for the key that starts the colours.
    await waitFor(page, () => window.pcsim.inspection && window.pcsim.inspection.mode === 0x13);
    await sleep(300);
    await page.focus('#screen');
    await page.keyboard.press('x');
    await waitFor(page, () => window.pcsim.inspection && window.pcsim.inspection.dacWrites >= 6);
    await page.click('#pause');
    await waitFor(page, () => window.pcsim.paused === true);
    // The first step may run the demo on to its next write: the DAC's changes stand
    // at the delay after it.
    // The frame that shows the step marks the entry changed (the next ones no more):
    // each frame's findings and the entries the panel marks then, kept as they come.
    await page.evaluate(() => {
      window.inspectorFrames = [];
      const show = window.Module.pcsimInspection;
      window.Module.pcsimInspection = (seen) => {
        show(seen);
        const marked = [...document.querySelectorAll('#inspector-dac .changed')].map((cell) => +cell.dataset.entry);
        window.inspectorFrames.push({ seen, marked });
      };
    });
    await page.click('#step');
    await waitFor(page, () => window.pcsim.inspection.changesShown === 1);
    const frame = await page.evaluate(() => window.inspectorFrames.find((frame) => frame.seen.changesShown === 1));
    let seen = frame.seen;
    assert.equal(seen.lastChange.kind, 'dac');
    const entry = seen.lastChange.at;
    assert.deepEqual(seen.dacChanged, [entry]);
    assert.deepEqual(frame.marked, [entry]);
    assert.equal(seen.dac[entry][seen.lastChange.component], seen.lastChange.after);
    const component = ['red', 'green', 'blue'][seen.lastChange.component];
    assert.equal(seen.lastChange.text,
      `DAC ${entry} ${component}: ${seen.lastChange.before} -> ${seen.lastChange.after}`);
    assert.equal(await textOf(page, '#inspector-change'), seen.lastChange.text);
    await ctrlKey(page, 'F9', true);
    await waitFor(page, () => window.pcsim.inspection.changesShown === window.pcsim.inspection.changesHeld);
    seen = await inspection(page);
    // Every change up to the call stands: the state of the machine at that moment, as
    // the saved run replayed headless to its end has it.
    const saved = (await savedRun(page)).text;
    const snapshot = headlessSnapshot('palette', saved.replace(/^(verify [0-9a-f]{16})$/m, '$1\nsnap here'), 'here');
    for (let index = 0; index < 256; ++index) {
      assert.deepEqual(seen.dac[index], [...snapshot.dac.subarray(index * 3, index * 3 + 3)], `DAC entry ${index}`);
    }
    const cell = await page.$eval(`#inspector-dac [data-entry="${entry}"]`, (cell) => cell.style.backgroundColor);
    assert.equal(cell, `rgb(${seen.dac[entry].map(eightBit).join(', ')})`);
    assert.deepEqual(page.errors, []);
  });

test('the pixel under the pointer is told with its offset worked out, its byte and its colour', async () => {
  const page = await openWatchPage('figure.html');
  const snapshot = headlessSnapshot('figure', 'wait 1s\nsnap drawn\n', 'drawn');
  await waitFor(page, () => window.pcsim.polls > 0);
  await page.click('#show-inspector');
  for (const [x, y] of [[20, 50], [100, 50], [0, 0], [319, 199], [150, 20]]) {
    await page.mouse.move(...(await pixelOnPage(page, x, y)));
    await waitFor(page, (x, y) => {
      const pixel = window.pcsim.inspection && window.pcsim.inspection.pixel;
      return pixel && pixel.x === x && pixel.y === y;
    }, 5000, x, y);
    const seen = await inspection(page);
    const offset = y * 320 + x;
    assert.equal(seen.pixel.offset, offset);
    assert.equal(seen.pixel.offsetText, `${y}*320+${x} = ${offset}`);
    const entry = seen.dac[seen.pixel.value];
    assert.deepEqual(entry, [...snapshot.dac.subarray(seen.pixel.value * 3, seen.pixel.value * 3 + 3)]);
    assert.equal(rgbOf(entry), snapshot.picture.pixels[offset], `(${x}, ${y})`);
    await waitFor(page, (text) => document.getElementById('inspector-pointer').textContent.includes(text), 5000,
      `offset ${y}*320+${x} = ${offset}, byte ${seen.pixel.value}`);
    assert.equal(await textOf(page, '#inspector-pointer'), `x ${x}, y ${y}: offset ${y}*320+${x} = ${offset}, ` +
      `byte ${seen.pixel.value}; DAC ${seen.pixel.value} is ${entry.join(' ')} (6-bit), ` +
      `${entry.map(eightBit).join(' ')} (8-bit)`);
  }
  assert.equal((await inspection(page)).pixel.value, 4, 'the red line at (150, 20)');
  // Ctrl+F3 hides the panel and shows it again.
  await ctrlKey(page, 'F3');
  await waitFor(page, () => document.getElementById('inspector').hidden);
  await ctrlKey(page, 'F3');
  await waitFor(page, () => !document.getElementById('inspector').hidden);
  assert.deepEqual(page.errors, []);
});

test('a run of palette slowed and stepped replays exactly at full speed, headless and in the page', async () => {
  const page = await openWatchPage('palette.html?speed=1/4');
  await waitFor(page, () => window.pcsim.speed === '1/4' && window.pcsim.polls > 0);
  await page.focus('#screen');
  await page.keyboard.press('x');
  await waitFor(page, () => window.pcsim.delays >= 3);
  await ctrlKey(page, 'F7');
  await ctrlKey(page, 'F7');
  await ctrlKey(page, 'F7');
  await waitFor(page, () => window.pcsim.speed === '60/s');
  await waitFor(page, (delays) => window.pcsim.delays >= delays + 2, 10000, await page.evaluate(() => window.pcsim.delays));
  await page.click('#pause');
  await waitFor(page, () => window.pcsim.paused === true);
  for (let step = 0; step < 4; ++step) await page.click('#step');
  await page.click('#step-call');
  await ctrlKey(page, 'F9');
  await ctrlKey(page, 'F9', true);
  await sleep(200);
  await page.click('#pause');
  await waitFor(page, () => window.pcsim.paused === false);
  await waitFor(page, (delays) => window.pcsim.delays >= delays + 2, 10000, await page.evaluate(() => window.pcsim.delays));
  await page.focus('#screen');
  await page.keyboard.press('x');
  assert.equal(await waitForExit(page, 10000), 0);
  const shown = await canvasPicture(page);
  const saved = (await savedRun(page)).text;
  assert.match(saved, /^verify [0-9a-f]{16}$/m);
  // Each verify and picture line is a check.
  const checks = saved.match(/^(verify|picture) /gm).length;

  const replayed = replayHeadless('palette', saved);
  assert.equal(replayed.status, 0, replayed.stderr);
  assert.equal(firstDifference(replayed.picture, shown), null);

  // In the page, at full speed, from a link.
  const link = await page.evaluate(async (text) => {
    const piped = new Blob([new TextEncoder().encode(text)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(piped).arrayBuffer());
    const packed = btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    return 'palette.html#run=' + packed;
  }, saved);
  const fresh = await openWatchPage(link);
  assert.equal(await waitForExit(fresh, 20000), 0);
  assert.match(await textOf(fresh, '#status'), new RegExp(`palette: the replay held all ${checks} checks`));
  assert.equal(firstDifference(await canvasPicture(fresh), shown), null);
  assert.deepEqual([...page.errors, ...fresh.errors], []);
});

test('a replay goes faster than full, at max, and is told in the inspector line by line', async () => {
  const page = await openWatchPage('palette.html');
  const script = 'wait 100ms\nkey x\nwait 3s\nkey x\n';
  const link = await page.evaluate(async (text) => {
    const piped = new Blob([new TextEncoder().encode(text)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(piped).arrayBuffer());
    const packed = btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    return 'palette.html#run=' + packed;
  }, script);
  const fresh = await openWatchPage(link);
  await waitFor(fresh, () => window.pcsim.replaying === true && !document.getElementById('faster').disabled);
  await fresh.click('#show-inspector');
  await waitFor(fresh, () => window.pcsim.inspection && window.pcsim.inspection.replay);
  const seen = await inspection(fresh);
  assert.equal(seen.replay.lines, 4);
  assert.match(await textOf(fresh, '#inspector-run'), /Replay: line \d of 4\./);
  const started = Date.now();
  await fresh.click('#faster');
  await waitFor(fresh, () => window.pcsim.speed === 'max');
  assert.equal(await waitForExit(fresh, 10000), 0);
  // 3 s of the demo's delays not waited.
  assert.ok(Date.now() - started < 2500, `${Date.now() - started} ms`);
  assert.deepEqual(fresh.errors, []);
});

test('portbits: the text cell under the pointer, and the button bits of 201h follow the pointer as joystick A', async () => {
  const snapshot = headlessSnapshot('portbits', 'wait 500ms\nsnap shown\n', 'shown');
  const row = snapshot.text.split('\n').findIndex((line) => line.includes('Port 201h'));
  const column = snapshot.text.split('\n')[row].indexOf('P');
  const page = await openWatchPage('portbits.html');
  await waitFor(page, () => document.getElementById('screen').width === 640);
  await page.click('#show-inspector');
  const box = await boxOf(page, '#screen');
  const cellAt = (column, row) => [box.x + ((column + 0.5) * box.width) / 80, box.y + ((row + 0.5) * box.height) / 25];
  await page.mouse.move(...cellAt(column, row));
  await waitFor(page, (column, row) => {
    const cell = window.pcsim.inspection && window.pcsim.inspection.cell;
    return cell && cell.column === column && cell.row === row;
  }, 5000, column, row);
  const seen = await inspection(page);
  assert.equal(seen.pixel, undefined);
  assert.equal(seen.cell.character, 'P'.charCodeAt(0));
  await waitFor(page, (text) => document.getElementById('inspector-pointer').textContent === text, 5000,
    `row ${row}, column ${column}: character 80 'P', attribute ${seen.cell.attribute}`);

  // portbits reads the port without firing it: the one-shots stand at 0, and the button
  // bits follow joystick A's, the pointer's: the left button is A1, bit 4.
  const buttonsText = (bits) => new RegExp(`^reads since firing \\d+; one-shots: A X 0, A Y 0, B X 0, B Y 0; ` +
    `buttons \\(bits 4-7\\) ${bits}$`);
  await waitFor(page, () => window.pcsim.inspection.portReads > 1000);
  assert.match(await textOf(page, '#inspector-port'), buttonsText('1111'));
  await page.mouse.down();
  await waitFor(page, () => window.pcsim.inspection.buttonBits === 0xE0);
  await waitFor(page, () => document.getElementById('inspector-port').textContent.endsWith('0111'));
  assert.match(await textOf(page, '#inspector-port'), buttonsText('0111'));
  await page.mouse.up();
  await waitFor(page, () => window.pcsim.inspection.buttonBits === 0xF0);
  assert.deepEqual(page.errors, []);
});

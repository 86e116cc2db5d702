// Every demo's page at the window sizes it must fit (phones and a tablet with touch, a
// small window, two desktops, a desktop at 200% zoom), with classic scrollbars: the
// picture and every control in view without scrolling, the picture at 4:3 and as large
// as fits, its width the largest whole multiple of the mode's (320 in mode 13h, 640 in
// text mode) in the screen's pixels that the page's room holds, else the largest 4:3
// size there is.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { demoModes, openPage, siteInBrowser, sizeName, tap, waitFor, waitForExit, windowSizes } from './support.mjs';

const run = siteInBrowser();

// The controls every page shows until a key is typed.
const controlNames = ['All demos', 'Key', 'Button 1', 'Button 2', 'Pause', 'Restart', 'Full screen', 'Screenshot',
  'Save run', 'Copy link', 'Record GIF'];

// The boxes of the picture, its stage, the controls' column and every control shown,
// in the page's pixels.
const boxes = (page) => page.evaluate(() => {
  const box = (element) => element.getBoundingClientRect().toJSON();
  const controls = [...document.querySelectorAll('main.demo a, main.demo button')]
    .filter((element) => element.getClientRects().length > 0)
    .map((element) => ({ name: element.textContent.replace(/\s+/g, ' ').trim(), ...box(element) }));
  return {
    screen: box(document.getElementById('screen')),
    stage: box(document.getElementById('stage')),
    column: box(document.getElementById('controls')),
    status: box(document.getElementById('status')),
    controls,
    ratio: window.devicePixelRatio,
    scroll: [window.scrollX, window.scrollY],
    // Room beside a scrollbar: the window's width less the scrollbar's.
    pageWidth: document.documentElement.clientWidth,
  };
});

const inView = (box, size) => box.left >= 0 && box.top >= 0 && box.right <= size.width && box.bottom <= size.height;

// Whether two boxes share more than a sliver of a pixel, so that one would cover the
// other.
const overlap = (one, other) => Math.min(one.right, other.right) - Math.max(one.left, other.left) > 0.5 &&
  Math.min(one.bottom, other.bottom) - Math.max(one.top, other.top) > 0.5;

// The least width of the controls' column beside the picture (style.css), in the
// page's pixels: what the picture may take of the column.
const leastColumn = 12 * 16;

// The picture's width in the screen's pixels: the largest whole multiple of the mode's
// width that fits the room (the stage and, beside the controls, what their column can
// give up), or where none fits, the stage's room.
function checkPictureSize(shown, modeWidth, where) {
  const width = Math.round(shown.screen.width * shown.ratio);
  const height = Math.round(shown.screen.height * shown.ratio);
  assert.equal(height * 4, width * 3, `${where}: ${width}x${height} is 4:3`);
  const beside = shown.column.left >= shown.stage.right;
  const spare = beside ? shown.column.width - leastColumn : 0;
  const roomWith = (extra) => Math.floor(Math.min(shown.stage.width + extra, (shown.stage.height * 4) / 3) * shown.ratio);
  const room = roomWith(spare);
  if (room >= modeWidth) {
    assert.equal(width % modeWidth, 0, `${where}: ${width} is a multiple of ${modeWidth}`);
    assert.ok(width <= room && width + modeWidth > room, `${where}: ${width} is the largest multiple that fits in ${room}`);
  } else {
    // The controls give up nothing for a picture that is no multiple.
    const stageRoom = roomWith(0);
    assert.ok(width > stageRoom - 4 && width <= stageRoom, `${where}: ${width} fills the ${stageRoom} there is`);
  }
}

for (const size of windowSizes) {
  test(`at ${sizeName(size)} every demo's picture and every control are in view`, async () => {
    for (const [demo, modeWidth] of demoModes) {
      const page = await openPage(run.browser, run.site, demo + '.html', size);
      await waitFor(page, (modeWidth) => document.getElementById('screen').width === modeWidth &&
        !document.getElementById('screenshot').disabled, 5000, modeWidth);
      const shown = await boxes(page);
      const where = `${demo} at ${sizeName(size)}`;
      assert.deepEqual(shown.scroll, [0, 0]);
      assert.ok(inView(shown.screen, size), `${where}: the picture ${JSON.stringify(shown.screen)} is in view`);
      const names = shown.controls.map((control) => control.name);
      for (const name of controlNames) assert.ok(names.includes(name), `${where}: ${name} is shown`);
      for (const control of shown.controls) {
        assert.ok(inView(control, size), `${where}: ${control.name} ${JSON.stringify(control)} is in view`);
        assert.ok(!overlap(control, shown.screen), `${where}: ${control.name} ${JSON.stringify(control)} is off the picture`);
      }
      // Every control can be reached: none lies over another.
      for (const [index, control] of shown.controls.entries()) {
        for (const other of shown.controls.slice(index + 1)) {
          assert.ok(!overlap(control, other), `${where}: ${control.name} ${JSON.stringify(control)} and ` +
            `${other.name} ${JSON.stringify(other)} lie apart`);
        }
      }
      checkPictureSize(shown, modeWidth, where);
      await page.done();
    }
  });
}

test('the end is said where it is seen, at every size', async () => {
  for (const size of windowSizes) {
    for (const demo of ['figure', 'portbits']) {
      const page = await openPage(run.browser, run.site, demo + '.html', size);
      await waitFor(page, () => !document.getElementById('screenshot').disabled);
      await tap(page, '#key').catch(() => page.click('#key'));
      assert.equal(await waitForExit(page), 0);
      assert.ok(inView((await boxes(page)).status, size), `${demo} at ${sizeName(size)}: the end is in view`);
      await page.done();
    }
  }
});

// The sizes where the picture once lost a whole multiple to a few pixels: a classic
// scrollbar at 1280x800 left the stage 953 pixels wide, and at 200% zoom the stage of
// 316x345 took a picture of 160x120; and those where the code pane beside the picture
// took its room: at 1920x1080 the code stands beside a picture of 1280x960, at
// 1680x1050 it has no room beside it and follows the first screen.
const pictureSizes = [
  { size: { width: 1280, height: 800 }, demo: 'ball', picture: [960, 720] },
  { size: { width: 640, height: 400, ratio: 2 }, demo: 'ball', picture: [320, 240] },
  { size: { width: 640, height: 400, ratio: 2 }, demo: 'joymon', picture: [320, 240] },
  { size: { width: 1920, height: 1080 }, demo: 'ball', picture: [1280, 960] },
  { size: { width: 1920, height: 1080 }, demo: 'portbits', picture: [1280, 960] },
  { size: { width: 1680, height: 1050 }, demo: 'ball', picture: [1280, 960] },
  { size: { width: 844, height: 390, touch: true, ratio: 3 }, demo: 'ball', picture: [1280 / 3, 320] },
  { size: { width: 390, height: 844, touch: true, ratio: 3 }, demo: 'joysketch', picture: [320, 240] },
];

test('the picture takes the whole multiple that the page has room for beside a scrollbar and at 200% zoom', async () => {
  for (const { size, demo, picture } of pictureSizes) {
    const page = await openPage(run.browser, run.site, demo + '.html', size);
    await waitFor(page, () => !document.getElementById('screenshot').disabled);
    const shown = await boxes(page);
    const where = `${demo} at ${sizeName(size)}`;
    if (!size.touch) assert.ok(shown.pageWidth < size.width, `${where}: a classic scrollbar takes room`);
    assert.deepEqual([shown.screen.width, shown.screen.height].map((length) => Math.round(length * 3) / 3),
      picture.map((length) => Math.round(length * 3) / 3), where);
    await page.done();
  }
});

// A phone's notch and rounded corners: the page keeps out of the safe areas that the
// browser reports (env(safe-area-inset-*)), in chromium, which can pretend them.
test('the picture and the controls keep out of a phone\'s safe areas', async (t) => {
  const size = { width: 844, height: 390, touch: true, ratio: 3 };
  const page = await openPage(run.browser, run.site, null, size);
  let devtools;
  try {
    devtools = await page.createCDPSession();
    await devtools.send('Emulation.setSafeAreaInsetsOverride', { insets: { left: 47, right: 47, bottom: 21 } });
  } catch {
    t.skip('the browser cannot pretend safe areas');
    await page.done();
    return;
  }
  await page.goto(run.site.url + 'ball.html');
  await waitFor(page, () => !document.getElementById('screenshot').disabled);
  const shown = await boxes(page);
  const safe = { left: 47, top: 0, right: size.width - 47, bottom: size.height - 21 };
  const within = (box) => box.left >= safe.left && box.right <= safe.right && box.bottom <= safe.bottom;
  assert.ok(within(shown.screen), `the picture ${JSON.stringify(shown.screen)} is in the safe area`);
  for (const control of shown.controls) {
    assert.ok(within(control), `${control.name} ${JSON.stringify(control)} is in the safe area`);
  }
  checkPictureSize(shown, 320, 'ball with safe areas');
  await page.done();
});

// The demo page at the six window sizes it must fit (phones and a tablet with touch,
// two desktops): the picture and every control in view without scrolling, the
// picture at 4:3 and as large as fits, its width a whole multiple of the mode's (320
// in mode 13h, 640 in text mode) where the room allows.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openPage, siteInBrowser, tap, waitFor, waitForExit, windowSizes } from './support.mjs';

const run = siteInBrowser();

// The boxes of the picture, its stage and every control shown, in the page's pixels.
const boxes = (page) => page.evaluate(() => {
  const box = (element) => element.getBoundingClientRect().toJSON();
  const controls = [...document.querySelectorAll('main.demo a, main.demo button')]
    .filter((element) => element.getClientRects().length > 0)
    .map((element) => ({ name: element.textContent.replace(/\s+/g, ' ').trim(), ...box(element) }));
  return {
    screen: box(document.getElementById('screen')),
    stage: box(document.getElementById('stage')),
    status: box(document.getElementById('status')),
    controls,
    ratio: window.devicePixelRatio,
    scroll: [window.scrollX, window.scrollY],
  };
});

const inView = (box, size) => box.left >= 0 && box.top >= 0 && box.right <= size.width && box.bottom <= size.height;

for (const size of windowSizes) {
  test(`at ${size.width}x${size.height}${size.touch ? ' (touch)' : ''} the picture and every control are in view`, async () => {
    for (const [demo, modeWidth] of [['figure', 320], ['portbits', 640]]) {
      const page = await openPage(run.browser, run.site, demo + '.html', size);
      await waitFor(page, (modeWidth) => document.getElementById('screen').width === modeWidth &&
        !document.getElementById('screenshot').disabled, 5000, modeWidth);
      const shown = await boxes(page);
      const where = `${demo} at ${size.width}x${size.height}`;
      assert.deepEqual(shown.scroll, [0, 0]);
      assert.ok(inView(shown.screen, size), `${where}: the picture ${JSON.stringify(shown.screen)} is in view`);
      const names = shown.controls.map((control) => control.name);
      for (const name of ['Key', 'Button 1', 'Button 2', 'Pause', 'Restart', 'Full screen', 'Screenshot', 'Save run',
        'Copy link']) {
        assert.ok(names.includes(name), `${where}: ${name} is shown`);
      }
      for (const control of shown.controls) {
        assert.ok(inView(control, size), `${where}: ${control.name} ${JSON.stringify(control)} is in view`);
      }

      const width = Math.round(shown.screen.width * shown.ratio);
      const height = Math.round(shown.screen.height * shown.ratio);
      assert.equal(height * 4, width * 3, `${where}: ${width}x${height} is 4:3`);
      const room = Math.floor(Math.min(shown.stage.width, (shown.stage.height * 4) / 3) * shown.ratio);
      if (room >= modeWidth) {
        assert.equal(width % modeWidth, 0, `${where}: ${width} is a multiple of ${modeWidth}`);
        assert.ok(width + modeWidth > room, `${where}: ${width} is the largest multiple that fits in ${room}`);
      } else {
        assert.ok(width > room - 4 && width <= room, `${where}: ${width} fills the ${room} there is`);
      }

      // The end is said where it is seen.
      await tap(page, '#key').catch(() => page.click('#key'));
      assert.equal(await waitForExit(page), 0);
      assert.ok(inView((await boxes(page)).status, size), `${where}: the end is in view`);
      await page.done();
    }
  });
}

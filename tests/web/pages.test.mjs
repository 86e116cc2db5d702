// The site in the browser: the gallery, the demos that show a fixed picture or text
// (each compared pixel for pixel with a scripted headless run of the same demo), the
// page's safety policy, and what a page says when it cannot run its demo.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import {
  differenceOnceShown, firstDifference, headlessSnapshot, isShown, openPage, serveSite, siteFolder, siteInBrowser,
  textOf, waitFor, waitForExit,
} from './support.mjs';

const run = siteInBrowser();

const demos = fs.readFileSync(path.join(siteFolder, '..', 'demos.txt'), 'utf8').split(/\s+/).filter(Boolean);

test('the gallery links every demo with a sharp picture, its description and a line of what it shows', async () => {
  const page = await openPage(run.browser, run.site, 'index.html');
  const cards = await page.$$eval('.gallery a', (links) => links.map((link) => ({
    href: link.getAttribute('href'),
    name: link.querySelector('h2')?.textContent,
    line: link.querySelector('p')?.textContent ?? '',
    pictureWidth: link.querySelector('img')?.naturalWidth ?? 0,
    alt: link.querySelector('img')?.alt ?? '',
    rendering: link.querySelector('img') ? getComputedStyle(link.querySelector('img')).imageRendering : '',
  })));
  assert.deepEqual(cards.map((card) => card.href).sort(), demos.map((name) => name + '.html').sort());
  for (const card of cards) {
    assert.equal(card.href, card.name + '.html');
    assert.ok(card.pictureWidth > 0, `the picture of ${card.name} is shown`);
    assert.match(card.line, /^[A-Z].{10,}\.$/, `${card.name} has one line of what it shows`);
    assert.match(card.alt, /^[A-Z].{20,}\.$/, `${card.name}'s picture is described`);
    assert.notEqual(card.alt, card.name);
    assert.match(card.rendering, /pixelated|crisp-edges/, `${card.name}'s picture is not smoothed`);
  }
  for (const card of cards) {
    await Promise.all([page.waitForNavigation(), page.click(`.gallery a[href="${card.href}"]`)]);
    assert.ok(page.url().endsWith('/' + card.href));
    assert.equal((await page.$$('canvas#screen')).length, 1, `${card.href} has the canvas`);
    assert.ok((await textOf(page, '.about')).includes('Keys and joysticks'));
    await Promise.all([page.waitForNavigation(), page.goBack()]);
  }
  assert.deepEqual(page.errors, []);
  await page.done();
});

test('every page has a safety policy that allows only its own scripts, and still runs', async () => {
  for (const address of ['index.html', 'figure.html']) {
    const page = await openPage(run.browser, run.site, address);
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content);
    assert.match(policy, /script-src 'self' 'wasm-unsafe-eval';/);
    assert.doesNotMatch(policy, /'unsafe-inline'|'unsafe-eval'|\*/);
    assert.equal(await page.$$eval('script:not([src])', (scripts) => scripts.length), 0, 'no inline script');
    if (address === 'figure.html') assert.equal(await waitFor(page, () => window.pcsim.polls > 0), undefined);
    assert.deepEqual(page.errors, []);
    await page.done();
  }
});

test('figure shows a loading word, then the headless run\'s picture; a key ends it with status 0', async () => {
  const expected = headlessSnapshot('figure', 'wait 1ms\nsnap figure\nkey x\n', 'figure');
  const page = await openPage(run.browser, run.site, 'figure.html', {
    // The demo's program arrives only once the test has seen the page loading.
    init: () => {
      const append = Element.prototype.appendChild;
      Element.prototype.appendChild = function (child) {
        if (child.tagName === 'SCRIPT') {
          window.loadDemo = () => append.call(this, child);
          return child;
        }
        return append.call(this, child);
      };
    },
  });
  assert.match(await textOf(page, '#notice'), /^Loading figure/);
  assert.equal(await isShown(page, '#notice'), true);
  assert.equal(await page.$eval('#screenshot', (button) => button.disabled), true, 'no screenshot before a picture');
  await page.evaluate(() => window.loadDemo());
  assert.equal(await differenceOnceShown(page, expected.picture), null);
  assert.equal(await isShown(page, '#notice'), false);
  assert.equal(await page.$eval('#screenshot', (button) => button.disabled), false);
  const box = await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().toJSON());
  assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, `canvas ${box.width}x${box.height} is 4:3`);
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null);

  await page.keyboard.press('x');
  assert.equal(await waitForExit(page), 0);
  assert.equal(await textOf(page, '#status'), 'Ended with exit status 0.');
  assert.equal(await page.$eval('#status', (status) => status.getAttribute('aria-live')), 'polite');
  assert.deepEqual(page.errors, []);
  await page.done();
});

test('Restart starts the demo again, at any time', async () => {
  const expected = headlessSnapshot('ball', 'wait 1ms\nsnap start\nkey x\nkey y\n', 'start');
  const page = await openPage(run.browser, run.site, 'ball.html');
  assert.equal(await differenceOnceShown(page, expected.picture), null);
  await page.keyboard.press('a');
  await waitFor(page, () => window.pcsim.delays > 10);
  // While the ball moves.
  await Promise.all([page.waitForNavigation(), page.click('#restart')]);
  await waitFor(page, () => window.pcsim.polls > 0);
  assert.equal(await page.evaluate(() => window.pcsim.delays), 0);
  assert.equal(await differenceOnceShown(page, expected.picture), null);
  // And after the end.
  await page.keyboard.press('a');
  await page.keyboard.press('b');
  assert.equal(await waitForExit(page), 0);
  await Promise.all([page.waitForNavigation(), page.click('#restart')]);
  await waitFor(page, () => window.pcsim.polls > 0);
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null);
  assert.deepEqual(page.errors, []);
  await page.done();
});

test('joysnap and joypots report and end at once, with the text of the headless run', async () => {
  for (const demo of ['joysnap', 'joypots']) {
    // The pointer is joystick A on the page; joystick B is not attached.
    const expected = headlessSnapshot(demo, 'stick A 0.5 0.5\n', 'exit');
    const page = await openPage(run.browser, run.site, demo + '.html');
    assert.equal(await waitForExit(page), 0, demo);
    assert.equal(await differenceOnceShown(page, expected.picture), null, demo);
    await page.done();
  }
});

test('portbits shows its chart and live row as text, as in the headless run', async () => {
  const expected = headlessSnapshot('portbits', 'wait 1ms\nsnap chart\nkey x\n', 'chart');
  const page = await openPage(run.browser, run.site, 'portbits.html');
  assert.equal(expected.picture.width, 640);
  assert.equal(await differenceOnceShown(page, expected.picture), null);
  await page.keyboard.press('Enter');
  assert.equal(await waitForExit(page), 0);
  await page.done();
});

test('arguments in the address reach the demo', async () => {
  // joymon 1 times the port itself, and shows counts where the BIOS gives positions.
  const script = 'stick A 0.5 0.5\nwait 1ms\nsnap live\nkey x\n';
  const expected = headlessSnapshot('joymon', script, 'live', ['1']);
  const withoutArguments = headlessSnapshot('joymon', script, 'live').picture;
  assert.notEqual(firstDifference(expected.picture, withoutArguments), null);
  const page = await openPage(run.browser, run.site, 'joymon.html?args=1');
  assert.equal(await differenceOnceShown(page, expected.picture), null);
  assert.match(await textOf(page, '#arguments'), /joymon 1/);
  await page.done();
});

// Each way a page can fail to run its demo: the words in the picture's place and the
// documented status.
const failures = [
  {
    what: 'arguments longer than a PC\'s command line',
    address: () => 'joymon.html?args=' + '1 '.repeat(150000), status: 2, words: /arguments are too long: 299999 characters/,
  },
  { what: 'a missing runtime script', address: () => 'figure.html', missing: ['pcsim.js'], status: 201, words: /pcsim\.js.*could not be loaded/ },
  { what: 'a missing runtime WebAssembly', address: () => 'figure.html', missing: ['pcsim.wasm'], status: 201, words: /pcsim\.wasm.*could not be loaded/ },
  { what: 'a page opened from the disk', file: true, status: 200, words: /serve this folder.*--bind 127\.0\.0\.1/i },
];

test('a page whose demo the runtime does not hold says so in the picture\'s place, with exit status 203', async () => {
  // A site of one more page, for a demo that no build made: figure's page renamed.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pcsim-site-'));
  fs.cpSync(siteFolder, folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'nosuch.html'), fs.readFileSync(path.join(folder, 'figure.html'), 'utf8')
    .replace('data-demo="figure"', 'data-demo="nosuch"'));
  const site = await serveSite({ folder });
  try {
    const page = await openPage(run.browser, site, 'nosuch.html');
    assert.equal(await waitForExit(page), 203);
    assert.match(await textOf(page, '#notice'), /holds no demo named nosuch/);
    assert.equal(await isShown(page, '#notice'), true);
    assert.match(await textOf(page, '#messages'), /^nosuch: the site's runtime holds no demo of this name$/m);
    await page.done();
  } finally {
    await site.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

for (const failure of failures) {
  test(`${failure.what} is said in the picture's place, with exit status ${failure.status}`, async () => {
    const site = failure.missing ? await serveSite({ missing: failure.missing }) : run.site;
    const page = await openPage(run.browser, site, null);
    if (failure.file) await page.goto('file://' + path.resolve(siteFolder, 'figure.html'));
    else await page.goto(site.url + failure.address());
    assert.equal(await waitForExit(page), failure.status);
    assert.match(await textOf(page, '#notice'), failure.words);
    assert.equal(await isShown(page, '#notice'), true);
    assert.doesNotMatch(await textOf(page, '#notice'), /Aborted|RuntimeError|undefined/);
    assert.match(await textOf(page, '#status'), new RegExp(`exit status ${failure.status}`));
    // The words cover the picture and are in view.
    const boxOf = (selector) => page.$eval(selector, (element) => element.getBoundingClientRect().toJSON());
    const [notice, screen] = [await boxOf('#notice'), await boxOf('#screen')];
    assert.ok(notice.top <= screen.top && notice.bottom >= screen.bottom && notice.bottom <= 900);
    await page.done();
    if (failure.missing) await site.close();
  });
}

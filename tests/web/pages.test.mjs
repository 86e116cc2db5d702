// The site in chromium: the gallery, and the demos that show a fixed picture or text,
// each compared pixel for pixel with a scripted headless run of the same demo.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  differenceOnceShown, firstDifference, headlessSnapshot, openPage, siteFolder, siteInBrowser, waitForExit,
} from './support.mjs';

const run = siteInBrowser();

const demos = fs.readFileSync(path.join(siteFolder, '..', 'demos.txt'), 'utf8').split(/\s+/).filter(Boolean);

test('the gallery links every demo with its picture and a line of what it shows', async () => {
  const page = await openPage(run.browser, run.site, 'index.html');
  await page.waitForLoadState('load');
  const cards = await page.$$eval('.gallery a', (links) => links.map((link) => ({
    href: link.getAttribute('href'),
    name: link.querySelector('h2')?.textContent,
    line: link.querySelector('p')?.textContent ?? '',
    pictureWidth: link.querySelector('img')?.naturalWidth ?? 0,
  })));
  assert.deepEqual(cards.map((card) => card.href).sort(), demos.map((name) => name + '.html').sort());
  for (const card of cards) {
    assert.equal(card.href, card.name + '.html');
    assert.ok(card.pictureWidth > 0, `the picture of ${card.name} is shown`);
    assert.match(card.line, /^[A-Z].{10,}\.$/, `${card.name} has one line of what it shows`);
  }
  for (const card of cards) {
    await page.click(`.gallery a[href="${card.href}"]`);
    await page.waitForURL('**/' + card.href);
    assert.equal(await page.locator('canvas#screen').count(), 1, `${card.href} has the canvas`);
    assert.ok(await page.locator('aside').textContent().then((text) => text.includes('Keys and joysticks')));
    await page.goBack();
  }
  assert.deepEqual(page.errors, []);
});

test('figure shows the headless run\'s picture at 4:3, and a key ends it with status 0', async () => {
  const expected = headlessSnapshot('figure', 'wait 1ms\nsnap figure\nkey x\n', 'figure');
  const page = await openPage(run.browser, run.site, 'figure.html');
  assert.equal(await differenceOnceShown(page, expected.picture), null);
  const box = await page.locator('#screen').boundingBox();
  assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, `canvas ${box.width}x${box.height} is 4:3`);
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null);
  assert.equal(await page.isVisible('#ended'), false);

  await page.keyboard.press('x');
  assert.equal(await waitForExit(page), 0);
  assert.equal(await page.textContent('#exit-status'), '0');
  assert.equal(await page.isVisible('#restart'), true);

  await page.click('#restart');
  await page.waitForFunction(() => window.pcsim && window.pcsim.polls > 0);
  assert.equal(await page.evaluate(() => window.pcsim.exitStatus), null);
  assert.equal(await differenceOnceShown(page, expected.picture), null);
  assert.deepEqual(page.errors, []);
});

test('joysnap and joypots report and end at once, with the text of the headless run', async () => {
  for (const demo of ['joysnap', 'joypots']) {
    // The pointer is joystick A on the page; joystick B is not attached.
    const expected = headlessSnapshot(demo, 'stick A 0.5 0.5\n', 'exit');
    const page = await openPage(run.browser, run.site, demo + '.html');
    assert.equal(await waitForExit(page), 0, demo);
    assert.equal(await differenceOnceShown(page, expected.picture), null, demo);
  }
});

test('portbits shows its chart and live row as text, as in the headless run', async () => {
  const expected = headlessSnapshot('portbits', 'wait 1ms\nsnap chart\nkey x\n', 'chart');
  const page = await openPage(run.browser, run.site, 'portbits.html');
  assert.equal(expected.picture.width, 640);
  assert.equal(await differenceOnceShown(page, expected.picture), null);
  await page.keyboard.press('Enter');
  assert.equal(await waitForExit(page), 0);
});

test('arguments in the address reach the demo', async () => {
  // joymon 1 times the port itself, and shows counts where the BIOS gives positions.
  const script = 'stick A 0.5 0.5\nwait 1ms\nsnap live\nkey x\n';
  const expected = headlessSnapshot('joymon', script, 'live', ['1']);
  const withoutArguments = headlessSnapshot('joymon', script, 'live').picture;
  assert.notEqual(firstDifference(expected.picture, withoutArguments), null);
  const page = await openPage(run.browser, run.site, 'joymon.html?args=1');
  assert.equal(await differenceOnceShown(page, expected.picture), null);
  assert.match(await page.textContent('#arguments'), /joymon 1/);
});

test('a page opened from the disk says that the folder must be served', async () => {
  const page = await run.browser.newPage();
  await page.goto('file://' + path.resolve(siteFolder, 'figure.html'));
  await page.waitForFunction(() => !document.getElementById('messages').hidden);
  assert.match(await page.textContent('#messages'), /serve this folder.*http\.server/);
  await page.close();
});

// The pages for readers and search: every part of the gallery and of each demo page in
// a landmark (axe-core's `region` rule and the landmark rules hold), a description of
// the page, dark colours declared to the browser; and the gallery's pictures at whole
// multiples of their own width in the screen's pixels (text stays readable).

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { demoModes, openPage, siteInBrowser, sizeName, waitFor, windowSizes } from './support.mjs';

const run = siteInBrowser();
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The violations of axe-core's landmark rules on the page as it stands: the rule and
// the elements outside a landmark.
async function landmarkViolations(page) {
  // Evaluated through the browser's driver, which the page's Content-Security-Policy
  // does not bind.
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const results = await window.axe.run(document, {
      runOnly: { type: 'rule', values: ['region', 'landmark-one-main', 'landmark-unique', 'landmark-no-duplicate-main',
        'landmark-banner-is-top-level', 'landmark-contentinfo-is-top-level', 'landmark-main-is-top-level',
        'page-has-heading-one', 'meta-viewport'] },
    });
    return results.violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(' ')}`);
  });
}

test('the gallery and every demo page are in landmarks, described, and dark', async () => {
  for (const address of ['index.html', ...demoModes.map(([demo]) => demo + '.html')]) {
    const page = await openPage(run.browser, run.site, address);
    if (address !== 'index.html') await waitFor(page, () => window.pcsim.exitStatus !== null || window.pcsim.polls > 0);
    assert.deepEqual(await landmarkViolations(page), [], address);
    const head = await page.evaluate(() => ({
      description: document.querySelector('meta[name="description"]')?.content,
      scheme: document.querySelector('meta[name="color-scheme"]')?.content,
      computedScheme: getComputedStyle(document.documentElement).colorScheme,
    }));
    assert.ok(head.description && head.description.length > 20, `${address} has a description: ${head.description}`);
    assert.equal(head.scheme, 'dark', address);
    assert.equal(head.computedScheme, 'dark', address);
    await page.done();
  }
});

test('a demo page\'s description is what its card in the gallery says', async () => {
  const page = await openPage(run.browser, run.site, 'index.html');
  const cards = await page.$$eval('.gallery a', (links) => links.map((link) =>
    [link.getAttribute('href'), link.querySelector('p').textContent]));
  await page.done();
  for (const [address, shows] of cards.slice(0, 3)) {
    const demoPage = await openPage(run.browser, run.site, address);
    assert.equal(await demoPage.$eval('meta[name="description"]', (meta) => meta.content), shows, address);
    await demoPage.done();
  }
});

test('the gallery\'s pictures are whole multiples of their width in the screen\'s pixels', async () => {
  for (const size of windowSizes) {
    const page = await openPage(run.browser, run.site, 'index.html', size);
    await waitFor(page, () => [...document.querySelectorAll('.gallery img')].every((img) => img.complete && img.style.width));
    const pictures = await page.$$eval('.gallery img', (images) => images.map((image) => {
      const card = image.parentElement;
      const style = getComputedStyle(card);
      return {
        name: card.getAttribute('href'),
        own: image.naturalWidth,
        width: image.getBoundingClientRect().width,
        height: image.getBoundingClientRect().height,
        room: card.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
        ratio: window.devicePixelRatio,
        pageWidth: document.documentElement.clientWidth,
        right: image.getBoundingClientRect().right,
      };
    }));
    assert.equal(pictures.length, 11);
    for (const picture of pictures) {
      const where = `${picture.name} in the gallery at ${sizeName(size)}`;
      const width = Math.round(picture.width * picture.ratio);
      assert.equal(Math.round(picture.height * picture.ratio * 4), width * 3, `${where}: ${width} wide at 4:3`);
      assert.ok(picture.right <= picture.pageWidth, `${where}: in the page's width`);
      const room = Math.floor(picture.room * picture.ratio);
      if (room >= picture.own) {
        assert.equal(width % picture.own, 0, `${where}: ${width} is a multiple of ${picture.own}`);
        assert.ok(width + picture.own > room, `${where}: ${width} is the largest multiple in ${room}`);
      } else {
        assert.ok(width > room - 4 && width <= room, `${where}: ${width} fills the ${room} there is`);
      }
    }
    await page.done();
  }
});

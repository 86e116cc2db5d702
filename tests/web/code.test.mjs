// The code and the lesson on every demo page: the code pane holds the demo's own files
// as they are in programs/NAME/, the picture, the code and the lesson are in view or one
// tap away on a phone and on desktops (the code beside the picture where it has room),
// and the lesson's links reach the lines they name, in the pane and on the modules'
// code pages.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { isInView, openPage, siteFolder, siteInBrowser, tap, waitFor } from './support.mjs';

const run = siteInBrowser();
const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const demos = fs.readFileSync(path.join(siteFolder, '..', 'demos.txt'), 'utf8').split(/\s+/).filter(Boolean);

// The files of programs/NAME/, as paths from the project's root.
const ownFiles = (demo) => fs.readdirSync(path.join(repo, 'programs', demo), { recursive: true })
  .map((name) => `programs/${demo}/${name}`).filter((file) => fs.statSync(path.join(repo, file)).isFile()).sort();

// Whether a line of code (by its id: ids hold slashes and dots, which a selector would
// have to escape) is in view: its whole height and its start, in the window and in
// everything around it that clips, a line longer than its pane scrolling sideways.
const inViewById = (page, id) => page.evaluate((id) => {
  const element = document.getElementById(id);
  if (element === null) return false;
  const box = element.getBoundingClientRect();
  const within = (outer) => box.left >= outer.left && box.left < outer.right && box.top >= outer.top &&
    box.bottom <= outer.bottom;
  if (box.height === 0 || !within({ left: 0, top: 0, right: innerWidth, bottom: innerHeight })) return false;
  for (let around = element.parentElement; around !== null; around = around.parentElement) {
    if (getComputedStyle(around).overflow !== 'visible' && !within(around.getBoundingClientRect())) return false;
  }
  return true;
}, id);

test('every page\'s code pane holds its demo\'s files exactly as in programs/NAME/', async () => {
  for (const demo of demos) {
    const page = await openPage(run.browser, run.site, demo + '.html');
    const shown = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('#source pre[data-path]')]
      .map((pre) => [pre.dataset.path, pre.textContent])));
    const files = ownFiles(demo);
    assert.deepEqual(Object.keys(shown).sort(), files, `${demo}: the files of programs/${demo}/`);
    for (const file of files) {
      assert.ok(Buffer.from(shown[file]).equals(fs.readFileSync(path.join(repo, file))), `${demo}: ${file} as it is`);
    }
    await page.done();
  }
});

// beside: whether the code stands beside the picture, which it does where it keeps its
// least width there beside the picture's largest multiple (at 1680x1050 the picture of
// 1280x960 and the controls leave it too little).
const sizes = [
  { width: 390, height: 844, touch: true, beside: false },
  { width: 1920, height: 1080, touch: false, beside: true },
  { width: 1680, height: 1050, touch: false, beside: false },
];

for (const size of sizes) {
  test(`at ${size.width}x${size.height} the picture, the code and the lesson are in view or one tap away`, async () => {
    for (const demo of ['figure', 'primitives']) {
      const where = `${demo} at ${size.width}x${size.height}`;
      const page = await openPage(run.browser, run.site, demo + '.html', size);
      await waitFor(page, () => !document.getElementById('screenshot').disabled);
      assert.ok(await isInView(page, '#screen'), `${where}: the picture is in view`);
      for (const part of ['Code', 'Lesson']) {
        assert.ok(await isInView(page, `main.demo .parts a[href="#${part === 'Code' ? 'source' : 'lesson'}"]`),
          `${where}: the link ${part} is in view`);
      }
      const wide = size.beside;
      const firstLine = `programs/${demo}/main.cpp-L1`;
      // On a wide desktop the code stands beside the picture.
      assert.equal(await inViewById(page, firstLine), wide, `${where}: the code's first line is in view: ${wide}`);
      for (const [link, heading] of [['#source', '#source h2'], ['#lesson', '#lesson h2']]) {
        const selector = `main.demo .parts a[href="${link}"]`;
        if (size.touch) await tap(page, selector).catch(() => page.click(selector));
        else await page.click(selector);
        await waitFor(page, (link) => location.hash === link, 2000, link);
        assert.ok(await isInView(page, heading), `${where}: ${heading} is in view after one tap on ${link}`);
        if (wide && link === '#source') assert.ok(await isInView(page, '#screen'), `${where}: the picture stays beside the code`);
        await page.evaluate(() => window.scrollTo(0, 0));
      }
      await page.done();
    }
  });
}

test('a lesson\'s links reach the lines they name, in the code pane and on a module\'s code page', async () => {
  for (const size of sizes) {
    const page = await openPage(run.browser, run.site, 'figure.html', size);
    // The lesson's first link, to demoMain in the pane, and its link to drawFigureLine in
    // the pane's second file (the first one laid out only once it comes into view).
    for (const [line, text] of [['programs/figure/main.cpp-L14', /^int demoMain\(/],
      ['programs/figure/FigureLine.cpp-L7', /^void drawFigureLine\(/]]) {
      const own = `#lesson a[href="#${line}"]`;
      await page.$eval(own, (link) => link.scrollIntoView());
      await page.click(own);
      await waitFor(page, (line) => document.querySelector(':target')?.id === line, 2000, line);
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.ok(await inViewById(page, line), `at ${size.width}: ${line} is in view`);
      assert.match(await page.evaluate(() => document.querySelector(':target').textContent), text);
    }
    // Its link to setVideoMode, on video/'s page.
    const module = '#lesson a[href="code-video.html#video/Video.cpp-L6"]';
    await page.$eval(module, (link) => link.scrollIntoView());
    await Promise.all([page.waitForNavigation(), page.click(module)]);
    await waitFor(page, () => document.querySelector(':target')?.id === 'video/Video.cpp-L6', 2000);
    assert.ok(await inViewById(page, 'video/Video.cpp-L6'), `at ${size.width}: Video.cpp's line 6 is in view`);
    assert.match(await page.evaluate(() => document.querySelector(':target').textContent), /setVideoMode/);
    await page.done();
  }
});

// The browser build's figures against its targets, in Debian's chromium with the site
// served on 127.0.0.1: each page's time to its first picture, primdirect's pixel phase
// against the native headless run's, ball's steps and palette's changes a second (as
// the page's delays count them, and ball's as the canvas shows them), and the size of
// the site. Run through bench/web-figures.sh.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launchBrowser, serveSite, siteFolder } from '../tests/web/support.mjs';

const binFolder = process.env.PCSIM_BIN_DIR;
const demos = fs.readFileSync(path.join(siteFolder, '..', 'demos.txt'), 'utf8').split(/\s+/).filter(Boolean);
const site = await serveSite();
const browser = await launchBrowser();
const rows = [];
const row = (what, value, target, holds) => {
  rows.push([what, value, target, holds === undefined ? '-' : holds ? 'yes' : 'NO']);
};

// A fresh page (empty cache) that notes when the canvas is first drawn.
async function freshPage(address) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await context.addInitScript(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      window.firstPictureAt ??= performance.now();
      return put.apply(this, args);
    };
  });
  const page = await context.newPage();
  await page.goto(site.url + address);
  return { page, close: () => context.close() };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Load to first picture: the median of five loads of each page.
const loads = [];
for (const demo of demos) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const { page, close } = await freshPage(demo + '.html');
    await page.waitForFunction(() => window.firstPictureAt !== undefined, null, { timeout: 10000 });
    times.push(await page.evaluate(() => window.firstPictureAt));
    await close();
  }
  loads.push([demo, median(times)]);
}
const slowest = loads.reduce((a, b) => (b[1] > a[1] ? b : a));
row('page load to first picture, slowest page (median of 5)', `${slowest[1].toFixed(0)} ms (${slowest[0]})`,
  '<= 1000 ms', slowest[1] <= 1000);

// Counts of the page over a stretch of its run, with the page's own clock.
async function rateOver(page, milliseconds, count) {
  return page.evaluate(([milliseconds, count]) => new Promise((resolve) => {
    const first = window.pcsim[count];
    const start = performance.now();
    const rate = () => ((window.pcsim[count] - first) * 1000) / (performance.now() - start);
    setTimeout(() => resolve(rate()), milliseconds);
  }), [milliseconds, count]);
}

// primdirect's pixel phase polls the keyboard once a pixel.
{
  const { page, close } = await freshPage('primdirect.html');
  await page.waitForTimeout(500);
  const browserRate = await rateOver(page, 3000, 'polls');
  await close();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pcsim-figures-'));
  const timed = (script) => {
    fs.writeFileSync(path.join(folder, 'run.script'), script);
    const start = process.hrtime.bigint();
    execFileSync(path.join(binFolder, 'primdirect'), [], {
      env: { ...process.env, PCSIM_SCRIPT: path.join(folder, 'run.script'), PCSIM_OUT: folder },
      stdio: 'ignore',
    });
    return Number(process.hrtime.bigint() - start) / 1e9;
  };
  // A poll moves the virtual clock by 1 us: 20 s of it are 20 million pixels.
  const phaseEnds = 'key a\nwait 1ms\nkey b\nwait 1ms\nkey c\n';
  const runs = [];
  for (let i = 0; i < 3; ++i) runs.push(timed('wait 20s\n' + phaseEnds) - timed('wait 1ms\n' + phaseEnds));
  fs.rmSync(folder, { recursive: true, force: true });
  const nativeRate = 20e6 / Math.min(...runs);
  const ratio = browserRate / nativeRate;
  row('primdirect pixel phase in the browser', `${(browserRate / 1e6).toFixed(1)} Mpixels/s`, '');
  row('primdirect pixel phase, native headless (Release)', `${(nativeRate / 1e6).toFixed(1)} Mpixels/s`, '');
  row('primdirect pixel phase, browser / native headless', `${ratio.toFixed(2)}x`, '>= 0.33x', ratio >= 1 / 3);
}

// ball: one delayMs(10) a step; palette: one delayMs(100) a change of colour.
for (const [demo, target, what] of [['ball', 100, 'steps'], ['palette', 10, 'changes']]) {
  const { page, close } = await freshPage(demo + '.html');
  await page.waitForTimeout(300);
  await page.keyboard.press('a');
  await page.waitForTimeout(500);
  const rate = await rateOver(page, 10000, 'delays');
  await close();
  const off = Math.abs(rate / target - 1) * 100;
  row(`${demo}: ${what} a second over 10 s`, `${rate.toFixed(2)} (${off.toFixed(2)}% off)`,
    `${target} within 2%`, off <= 2);
}

// ball's steps as the canvas shows them: the least-squares slope of the ball's left
// column over 1.5 s of animation frames, in pixels (steps) a second.
{
  const { page, close } = await freshPage('ball.html');
  await page.waitForFunction(() => window.firstPictureAt !== undefined, null, { timeout: 10000 });
  await page.keyboard.press('a');
  const samples = await page.evaluate((milliseconds) => new Promise((resolve) => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d', { willReadFrequently: true });
    const ballX = (pixels, width) => {
      for (let x = 0; x < width; ++x) {
        let yellow = 0;
        for (let y = 0; y < 200; ++y) {
          const i = (y * width + x) * 4;
          if (pixels[i] === 255 && pixels[i + 1] === 255 && pixels[i + 2] === 85) ++yellow;
        }
        if (yellow >= 3) return x;
      }
      return -1;
    };
    const samples = [];
    let start = null;
    function frame(time) {
      start ??= time;
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      samples.push({ time: time - start, x: ballX(pixels, canvas.width) });
      if (time - start < milliseconds) requestAnimationFrame(frame); else resolve(samples);
    }
    requestAnimationFrame(frame);
  }), 1500);
  await close();
  const moving = samples.filter((sample) => sample.x > 100);
  const n = moving.length;
  const meanT = moving.reduce((sum, s) => sum + s.time, 0) / n;
  const meanX = moving.reduce((sum, s) => sum + s.x, 0) / n;
  const covariance = moving.reduce((sum, s) => sum + (s.time - meanT) * (s.x - meanX), 0);
  const variance = moving.reduce((sum, s) => sum + (s.time - meanT) ** 2, 0);
  const stepsPerSecond = (covariance / variance) * 1000;
  const off = Math.abs(stepsPerSecond / 100 - 1) * 100;
  row('ball: steps a second on the canvas over 1.5 s', `${stepsPerSecond.toFixed(2)} (${off.toFixed(2)}% off)`,
    '100 within 5%', off <= 5);
}

let bytes = 0;
for (const entry of fs.readdirSync(siteFolder, { recursive: true, withFileTypes: true })) {
  if (entry.isFile()) bytes += fs.statSync(path.join(entry.path ?? entry.parentPath, entry.name)).size;
}
row('the whole site', `${(bytes / 1e6).toFixed(2)} MB in ${demos.length} demos`, '< 2 MB', bytes < 2e6);

await browser.close();
await site.close();
const table = [['figure', 'value', 'target', 'holds'], ...rows];
const widths = [0, 1, 2, 3].map((i) => Math.max(...table.map((r) => r[i].length)));
for (const r of table) console.log(r.map((cell, i) => cell.padEnd(widths[i])).join('  ').trimEnd());
const perPage = loads.map(([demo, time]) => `${demo} ${time.toFixed(0)} ms`);
console.log('load to first picture per page: ' + perPage.join(', '));

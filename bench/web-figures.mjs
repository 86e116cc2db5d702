// The browser build's figures against its targets, in Debian's chromium and
// firefox-esr with the site served on 127.0.0.1: each page's time to its first
// picture, primdirect's pixel phase against the native headless run's, ball's steps
// and palette's changes a second, the frames a second that busy demos show, what a
// page at rest costs of a core, and the size of the site. PCSIM_OLD_SITE names the
// site of an older build to compare with: its pages' first pictures are timed in turn
// with this site's, load for load, so that both meet the same load of a shared
// machine, and its size is given too. Run through bench/web-figures.sh;
// BROWSERS=chromium or firefox picks one.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const binFolder = process.env.PCSIM_BIN_DIR;
const oldSiteFolder = process.env.PCSIM_OLD_SITE;
const browsers = (process.env.BROWSERS || 'chromium firefox').split(/\s+/).filter(Boolean);
const rows = [];
const row = (what, value, target, holds) => {
  rows.push([what, value, target, holds === undefined ? '-' : holds ? 'yes' : 'NO']);
};
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// The CPU time (user and system) so far of a process and all its descendants, and of
// those of them that run web pages (chromium's renderers, Firefox's content
// processes), in s.
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());
function treeCpuSeconds(rootPid) {
  const parents = new Map();
  const times = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const commandLine = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8');
      parents.set(Number(name), Number(fields[1]));
      times.set(Number(name), [Number(fields[11]) + Number(fields[12]),
        /--type=renderer|-contentproc/.test(commandLine) && !/extension/i.test(commandLine)]);
    } catch {}
  }
  let all = 0;
  let pages = 0;
  for (const [pid, [time, runsPages]] of times) {
    for (let at = pid; at > 1; at = parents.get(at)) {
      if (at === rootPid) {
        all += time;
        if (runsPages) pages += time;
        break;
      }
    }
  }
  return { all: all / ticksPerSecond, pages: pages / ticksPerSecond };
}

// primdirect's pixel phase natively, headless: a poll moves the virtual clock by 1 us,
// so 20 s of it are 20 million pixels.
function nativePixelRate() {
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
  const phaseEnds = 'key a\nwait 1ms\nkey b\nwait 1ms\nkey c\n';
  const runs = [];
  for (let i = 0; i < 3; ++i) runs.push(timed('wait 20s\n' + phaseEnds) - timed('wait 1ms\n' + phaseEnds));
  fs.rmSync(folder, { recursive: true, force: true });
  return 20e6 / Math.min(...runs);
}

async function figuresIn(browserName, nativeRate) {
  process.env.PCSIM_BROWSER = browserName;
  const { launchBrowser, serveSite, siteFolder } = await import('../tests/web/support.mjs?' + browserName);
  const demos = fs.readFileSync(path.join(siteFolder, '..', 'demos.txt'), 'utf8').split(/\s+/).filter(Boolean);
  const site = await serveSite();
  const oldSite = oldSiteFolder ? await serveSite({ folder: oldSiteFolder }) : null;
  const browser = await launchBrowser();
  const browserPid = browser.process().pid;

  // A fresh page (a context of its own, nothing cached) that counts the pictures it
  // draws and notes when it drew the first.
  async function freshPage(address, from = site) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1400, height: 900 });
    await page.evaluateOnNewDocument(() => {
      window.pictures = 0;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        window.firstPictureAt ??= performance.now();
        window.pictures += 1;
        return put.apply(this, args);
      };
    });
    await page.goto(from.url + address);
    await page.waitForFunction(() => window.firstPictureAt !== undefined, { timeout: 10000 });
    return { page, close: () => context.close() };
  }

  // Counts of the page over a stretch of its run, with the page's own clock.
  const rateOver = (page, milliseconds, count) => page.evaluate(([milliseconds, count]) => new Promise((resolve) => {
    const value = () => (count === 'pictures' ? window.pictures : window.pcsim[count]);
    const first = value();
    const start = performance.now();
    setTimeout(() => resolve(((value() - first) * 1000) / (performance.now() - start)), milliseconds);
  }), [milliseconds, count]);

  const sites = oldSite ? [['', site], [' (PCSIM_OLD_SITE)', oldSite]] : [['', site]];
  const loads = sites.map(() => []);
  for (const demo of demos) {
    const times = sites.map(() => []);
    for (let i = 0; i < 3; ++i) {
      for (const [at, [, from]] of sites.entries()) {
        const { page, close } = await freshPage(demo + '.html', from);
        times[at].push(await page.evaluate(() => window.firstPictureAt));
        await close();
      }
    }
    for (const at of sites.keys()) loads[at].push([demo, median(times[at])]);
  }
  for (const [at, [which]] of sites.entries()) {
    const slowest = loads[at].reduce((a, b) => (b[1] > a[1] ? b : a));
    row(`${browserName}: page load to first picture, slowest page (median of 3)${which}`,
      `${slowest[1].toFixed(0)} ms (${slowest[0]})`, '<= 1000 ms', slowest[1] <= 1000);
    row(`${browserName}: page load to first picture, median of the pages' medians${which}`,
      `${median(loads[at].map((load) => load[1])).toFixed(0)} ms`, '');
  }

  {
    const { page, close } = await freshPage('primdirect.html');
    await sleep(500);
    const [pixelRate, frameRate] = await Promise.all([rateOver(page, 3000, 'polls'), rateOver(page, 3000, 'pictures')]);
    await page.keyboard.press('a');
    await sleep(300);
    const linesFrameRate = await rateOver(page, 3000, 'pictures');
    await close();
    row(`${browserName}: primdirect pixel phase`, `${(pixelRate / 1e6).toFixed(1)} Mpixels/s`, '');
    row(`${browserName}: primdirect pixel phase, browser / native headless`, `${(pixelRate / nativeRate).toFixed(2)}x`,
      '>= 0.33x', pixelRate / nativeRate >= 1 / 3);
    row(`${browserName}: frames a second, primdirect pixels / lines`, `${frameRate.toFixed(1)} / ${linesFrameRate.toFixed(1)}`,
      '>= 55', Math.min(frameRate, linesFrameRate) >= 55);
  }

  // ball: one delayMs(10) a step; palette: one delayMs(100) a change of colour.
  for (const [demo, target, what] of [['ball', 100, 'steps'], ['palette', 10, 'changes']]) {
    const { page, close } = await freshPage(demo + '.html');
    await sleep(300);
    await page.keyboard.press('a');
    await sleep(500);
    const [rate, frameRate] = await Promise.all([rateOver(page, 10000, 'delays'), rateOver(page, 10000, 'pictures')]);
    await close();
    const off = Math.abs(rate / target - 1) * 100;
    row(`${browserName}: ${demo}: ${what} a second over 10 s`, `${rate.toFixed(2)} (${off.toFixed(2)}% off)`,
      `${target} within 2%`, off <= 2);
    if (demo === 'ball') row(`${browserName}: frames a second, ball moving`, frameRate.toFixed(1), '>= 55', frameRate >= 55);
  }

  // A page at rest: the CPU of the processes that run pages, and of the whole browser
  // (which has work of its own, Firefox's most), over 10 s, once the page has settled
  // (its service worker installed).
  for (const [address, what, target] of [
    ['figure.html', 'figure waiting for a key (readKey)', 1],
    ['ball.html', 'ball waiting for a key (polling)', 1],
    ['joymon.html', 'joymon at rest (polling the joystick)', 1],
    ['index.html', 'the gallery (a static page)', undefined],
  ]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1400, height: 900 });
    await page.goto(site.url + address);
    await sleep(4000);
    const before = treeCpuSeconds(browserPid);
    const start = performance.now();
    await sleep(10000);
    const after = treeCpuSeconds(browserPid);
    const share = (seconds) => (seconds * 1000 * 100) / (performance.now() - start);
    const [pages, all] = [share(after.pages - before.pages), share(after.all - before.all)];
    await context.close();
    row(`${browserName}: CPU at rest, ${what}: the pages' processes (whole browser)`,
      `${pages.toFixed(2)}% (${all.toFixed(2)}%) of a core`, target ? '< 1%' : '', target ? pages < target : undefined);
  }
  await browser.close();
  await site.close();
  await oldSite?.close();
  return demos.length;
}

const nativeRate = nativePixelRate();
row('primdirect pixel phase, native headless (Release)', `${(nativeRate / 1e6).toFixed(1)} Mpixels/s`, '');
let demoCount = 0;
for (const browserName of browsers) demoCount = await figuresIn(browserName, nativeRate);

const siteFolder = process.env.PCSIM_SITE || path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'build-web', 'site');
for (const [folder, which] of [[siteFolder, ''], ...(oldSiteFolder ? [[oldSiteFolder, ' (PCSIM_OLD_SITE)']] : [])]) {
  let bytes = 0;
  let modules = 0;
  for (const entry of fs.readdirSync(folder, { recursive: true, withFileTypes: true })) {
    if (entry.isFile()) bytes += fs.statSync(path.join(entry.parentPath ?? entry.path, entry.name)).size;
    if (entry.isFile() && entry.name.endsWith('.wasm')) modules += 1;
  }
  row(`the whole site${which}`,
    `${(bytes / 1e6).toFixed(2)} MB, ${demoCount} demos in ${modules} WebAssembly module${modules === 1 ? '' : 's'}`,
    which ? '' : '< 1 MB', which ? undefined : bytes < 1e6);
}

const table = [['figure', 'value', 'target', 'holds'], ...rows];
const widths = [0, 1, 2, 3].map((i) => Math.max(...table.map((r) => r[i].length)));
for (const r of table) console.log(r.map((cell, i) => cell.padEnd(widths[i])).join('  ').trimEnd());

// What the browser tests share: the site served on 127.0.0.1 on a port of its own,
// Debian's chromium or firefox-esr (PCSIM_BROWSER) driven by puppeteer-core (chromium
// through the DevTools protocol, Firefox through WebDriver BiDi), the pictures that the
// canvas shows sampled on the PC's pixel grid, and the same demo's snapshots from a
// scripted headless run for comparison.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const siteFolder = process.env.PCSIM_SITE || path.join(repo, 'build-web', 'site');
const binFolder = process.env.PCSIM_BIN_DIR || path.join(repo, 'build', 'bin');
// chromium or firefox
export const browserName = process.env.PCSIM_BROWSER || 'chromium';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves the site's files, and nothing outside it, on a free port of 127.0.0.1 until
// close(). Files named in `missing` are answered 404, as if they were not there;
// `folder` serves another site (the benchmarks compare an older build's).
export async function serveSite({ missing = [], folder = siteFolder } = {}) {
  const root = path.resolve(folder);
  const sockets = new Set();
  // Addresses as long as a browser sends (a page's arguments may be long).
  const server = http.createServer({ maxHeaderSize: 4 << 20 }, (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.resolve(root, '.' + (name.endsWith('/') ? name + 'index.html' : name));
    if (!file.startsWith(root + path.sep) || missing.includes(path.basename(file))) {
      response.writeHead(file.startsWith(root + path.sep) ? 404 : 403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const type = contentTypes[path.extname(file)] || 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
      response.end(data);
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    // Stops serving at once: open connections are cut, as when the network goes.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      for (const socket of sockets) socket.destroy();
    }),
  };
}

// The browser's program from PCSIM_CHROMIUM / PCSIM_FIREFOX or the PATH; puppeteer
// never downloads a browser here.
function browserPath() {
  const fromEnvironment = browserName === 'firefox' ? process.env.PCSIM_FIREFOX : process.env.PCSIM_CHROMIUM;
  if (fromEnvironment) return fromEnvironment;
  const names = browserName === 'firefox' ? ['firefox-esr', 'firefox'] : ['chromium', 'chromium-browser'];
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error(`${names[0]} is not on the PATH (or name it in PCSIM_${browserName.toUpperCase()})`);
}

// Both browsers show classic scrollbars, which take room beside the page as on most
// desktops, where the page must lay itself out around them (puppeteer hides them in
// chromium by default, and Firefox on Linux overlays them).
export async function launchBrowser() {
  if (browserName === 'firefox') {
    // No connections to the browser maker's services: the tests run offline.
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: browserPath(),
      headless: true,
      protocol: 'webDriverBiDi',
      extraPrefsFirefox: {
        'app.update.enabled': false,
        'browser.shell.checkDefaultBrowser': false,
        'datareporting.policy.dataSubmissionEnabled': false,
        'toolkit.telemetry.enabled': false,
        'network.captive-portal-service.enabled': false,
        'widget.gtk.overlay-scrollbars.enabled': false,
      },
    });
  }
  return puppeteer.launch({
    browser: 'chrome',
    executablePath: browserPath(),
    headless: true,
    ignoreDefaultArgs: ['--hide-scrollbars'],
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// The site served and the browser started before a file's tests, both closed after
// them: run.site and run.browser while the tests run.
export function siteInBrowser() {
  const run = { site: null, browser: null };
  before(async () => {
    run.site = await serveSite();
    run.browser = await launchBrowser();
  });
  after(async () => {
    await run.browser?.close();
    await run.site?.close();
  });
  return run;
}

// The window sizes a demo page must fit, in the page's pixels: phones upright and
// sideways, a tablet both ways, a small window, two desktops, and a desktop of
// 1280x800 at 200% zoom (640x400 with two of the screen's pixels to one of the page's).
// ratio is the devicePixelRatio (1 unless given).
export const windowSizes = [
  { width: 390, height: 844, touch: true, ratio: 3 },
  { width: 844, height: 390, touch: true, ratio: 3 },
  { width: 768, height: 1024, touch: true },
  { width: 1024, height: 768, touch: true },
  { width: 640, height: 400, touch: false },
  { width: 1280, height: 800, touch: false },
  { width: 1920, height: 1080, touch: false },
  { width: 640, height: 400, touch: false, ratio: 2 },
];

// The name of a window size in messages: "844x390 (touch, 3x)".
export function sizeName({ width, height, touch, ratio = 1 }) {
  const notes = [touch ? 'touch' : '', ratio !== 1 ? `${ratio}x` : ''].filter((note) => note !== '');
  return `${width}x${height}` + (notes.length > 0 ? ` (${notes.join(', ')})` : '');
}

// The demos of the site, in the gallery's order, each with the width of the mode it
// starts in (320 in mode 13h, 640 in text mode).
export const demoModes = [['figure', 320], ['primdirect', 320], ['primitives', 320], ['ball', 320],
  ['clipball', 320], ['palette', 320], ['joymon', 640], ['joysketch', 320], ['portbits', 640], ['joysnap', 640],
  ['joypots', 640]];

// A page of the site in a context of its own (its own storage and service workers),
// with its script errors collected in page.errors; close it with page.done().
// Options: width and height of the window, touch (a touch screen), ratio (the
// devicePixelRatio), init (a function run in the page before its own scripts),
// downloads (the folder where the browser saves the files that the page offers;
// without it, none are saved).
export async function openPage(browser, site, address,
  { width = 1400, height = 900, touch = false, ratio = 1, init, downloads } = {}) {
  const context = await browser.createBrowserContext(
    downloads ? { downloadBehavior: { policy: 'allow', downloadPath: downloads } } : {});
  const page = await context.newPage();
  await page.setViewport({ width, height, hasTouch: touch, isMobile: touch, deviceScaleFactor: ratio });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  if (init) await page.evaluateOnNewDocument(init);
  // Closes the page's context, once however often it is called.
  let closing = null;
  page.done = () => (closing ??= context.close());
  if (address !== null) await page.goto(site.url + address);
  return page;
}

export const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

export async function waitFor(page, predicate, timeout = 5000, ...args) {
  await page.waitForFunction(predicate, { timeout, polling: 20 }, ...args);
}

export async function waitForExit(page, timeout = 5000) {
  await waitFor(page, () => window.pcsim.exitStatus !== null, timeout);
  return page.evaluate(() => window.pcsim.exitStatus);
}

// Runs the action, which makes the page start again (a reload), and waits until the new
// document has loaded: the old one's mark is gone. (A page that keeps something in its
// history entry for the reload shows to the browser's driver as a navigation within
// the document first, so waiting for a navigation is not enough.)
export async function startsAgainAfter(page, action) {
  await page.evaluate(() => {
    window.pcsimOldDocument = true;
  });
  await action();
  await waitFor(page, () => window.pcsimOldDocument === undefined && document.readyState === 'complete', 15000);
}

export const textOf = (page, selector) => page.$eval(selector, (element) => element.textContent);

// Whether the element takes up room on the page (it may be scrolled out of view).
export const isShown = (page, selector) => page.$eval(selector, (element) => element.getClientRects().length > 0);

// Whether the element is in view as the page stands, without scrolling: its box inside
// the window and inside every element around it that clips or scrolls what it holds.
export const isInView = (page, selector) => page.$eval(selector, (element) => {
  const box = element.getBoundingClientRect();
  const within = (outer) => box.left >= outer.left && box.right <= outer.right && box.top >= outer.top &&
    box.bottom <= outer.bottom;
  if (box.width === 0 || box.height === 0 || !within({ left: 0, top: 0, right: innerWidth, bottom: innerHeight })) {
    return false;
  }
  for (let around = element.parentElement; around !== null; around = around.parentElement) {
    if (getComputedStyle(around).overflow !== 'visible' && !within(around.getBoundingClientRect())) return false;
  }
  return true;
});

// The element's box in the page's coordinates.
export async function boxOf(page, selector) {
  return page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height };
  });
}

// A tap of a finger on the element's centre, through the browser's touch input.
export async function tap(page, selector) {
  const box = await boxOf(page, selector);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// A PNG file's pixels as 0xRRGGBB numbers, row after row: 8-bit RGB, RGBA or palette
// indices, not interlaced (what the snapshots and chromium's screenshots are).
export function decodePng(data) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  let palette = null;
  const compressed = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString('latin1', offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colourType, , , interlace] = body.subarray(8, 13);
      channels = { 2: 3, 3: 1, 6: 4 }[colourType];
      if (depth !== 8 || !channels || interlace !== 0) throw new Error('unsupported PNG form');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      compressed.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const corner = y > 0 && x >= channels ? rows[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const estimate = left + up - corner;
        const [a, b, c] = [Math.abs(estimate - left), Math.abs(estimate - up), Math.abs(estimate - corner)];
        value += a <= b && a <= c ? left : b <= c ? up : corner;
      }
      rows[y * stride + x] = value & 0xff;
    }
  }
  const pixels = new Array(width * height);
  for (let i = 0; i < pixels.length; ++i) {
    const rgb = palette ? palette.subarray(rows[i] * 3, rows[i] * 3 + 3) : rows.subarray(i * channels, i * channels + 3);
    pixels[i] = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
  }
  return { width, height, pixels };
}

// What the canvas shows, as a person sees it: a screenshot of the element, sampled at
// the centre of each cell of a width x height grid.
export async function shownPicture(page, width, height) {
  const shot = decodePng(Buffer.from(await (await page.$('#screen')).screenshot()));
  const pixels = new Array(width * height);
  for (let y = 0; y < height; ++y) {
    const row = Math.floor(((y + 0.5) * shot.height) / height);
    for (let x = 0; x < width; ++x) {
      pixels[y * width + x] = shot.pixels[row * shot.width + Math.floor(((x + 0.5) * shot.width) / width)];
    }
  }
  return { width, height, pixels };
}

// The canvas's backing store as 0xRRGGBB numbers (320x200 in mode 13h).
export async function canvasPicture(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const pixels = [];
    for (let i = 0; i < data.length; i += 4) pixels.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return { width: canvas.width, height: canvas.height, pixels };
  });
}

// Where two pictures first differ, or null when they are the same.
export function firstDifference(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return `size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`;
  }
  const hex = (value) => '#' + value.toString(16).padStart(6, '0');
  for (let i = 0; i < expected.pixels.length; ++i) {
    if (actual.pixels[i] !== expected.pixels[i]) {
      return `pixel (${i % expected.width}, ${Math.floor(i / expected.width)}) is ` +
        `${hex(actual.pixels[i])}, expected ${hex(expected.pixels[i])}`;
    }
  }
  return null;
}

// Waits until the demo has taken in the input that the page was given (a key, a move,
// a button): the browser host takes input in after each turn it gives the page and then
// publishes its poll count, so two new counts after the input mean that the demo has
// polled again with the input in its machine. A demo that has ended counts too.
export async function demoHasTakenInput(page) {
  for (let count = 0; count < 2; ++count) {
    const polls = await page.evaluate(() => window.pcsim.polls);
    await waitFor(page, (before) => window.pcsim.polls > before || window.pcsim.exitStatus !== null, 5000, polls);
  }
}

// Waits until the demo has drawn at (x, y) of the PC's picture, give or take a pixel, in
// the colour (0xRRGGBB; any colour but black when none is given): joysketch's dot where
// the pointer went.
export function dotDrawnAt(page, x, y, colour = null) {
  return waitFor(page, (x, y, colour) => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(x - 1, y - 1, 3, 3).data;
    for (let i = 0; i < data.length; i += 4) {
      const pixel = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      if (colour === null ? pixel !== 0 : pixel === colour) return true;
    }
    return false;
  }, 5000, x, y, colour);
}

// Waits until the canvas shows the expected picture; the difference if it never does.
export async function differenceOnceShown(page, expected, timeout = 3000) {
  const until = Date.now() + timeout;
  for (;;) {
    const difference = firstDifference(await shownPicture(page, expected.width, expected.height), expected);
    if (difference === null || Date.now() > until) return difference;
    await sleep(50);
  }
}

// Runs the native demo headless from the script, with the arguments, in a folder of its
// own: its exit status, its standard error, and what read takes from the folder (its
// snapshots, a recording) before the folder is removed.
export function runHeadless(demo, script, read = () => ({}), args = []) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pcsim-web-'));
  try {
    fs.writeFileSync(path.join(folder, 'run.script'), script);
    let status = 0;
    let stderr = '';
    try {
      execFileSync(path.join(binFolder, demo), args, {
        env: { ...process.env, PCSIM_SCRIPT: path.join(folder, 'run.script'), PCSIM_OUT: folder },
        stdio: ['ignore', 'ignore', 'pipe'],
      });
    } catch (error) {
      if (error.status === null || error.status === undefined) throw error;
      status = error.status;
      stderr = error.stderr.toString();
    }
    return { status, stderr, ...read(folder) };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Runs the native demo headless from the script, with the arguments; the snapshot's
// picture and files.
export function headlessSnapshot(demo, script, snapshot, args = []) {
  const { picture, dac, text } = runHeadless(demo, script, (folder) => {
    const file = (suffix) => fs.readFileSync(path.join(folder, snapshot + suffix));
    return { picture: decodePng(file('.png')), dac: file('.dac'), text: file('.txt').toString('latin1') };
  }, args);
  return { picture, dac, text };
}

// The native demo replaying the script headless: its exit status, its standard error
// and the picture of its exit snapshot (null when it wrote none).
export function replayHeadless(demo, script) {
  return runHeadless(demo, script, (folder) => {
    const exit = path.join(folder, 'exit.png');
    return { picture: fs.existsSync(exit) ? decodePng(fs.readFileSync(exit)) : null };
  });
}

// Pages that save what they download into a folder of their own (page.downloads), each
// closed and its folder removed after the test that opened it: the opener for a test
// file, which calls it once at its top.
export function pagesWithDownloads(run) {
  const opened = [];
  afterEach(async () => {
    for (const page of opened.splice(0)) {
      await page.done();
      fs.rmSync(page.downloads, { recursive: true, force: true });
    }
  });
  return async (address, options = {}) => {
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'pcsim-downloads-'));
    const page = await openPage(run.browser, run.site, address, { ...options, downloads });
    page.downloads = downloads;
    opened.push(page);
    return page;
  };
}

// The first file of page.downloads that matches, its name and bytes, once the browser
// has written it whole (the browsers write a download under another name, or an empty
// file, until it is done); the test fails with message when none is by the timeout.
export async function downloaded(page, matches, message, timeout = 5000) {
  const until = Date.now() + timeout;
  for (;;) {
    const files = fs.readdirSync(page.downloads);
    const name = files.find(matches);
    const partial = files.some((file) => file.endsWith('.part') || file.endsWith('.crdownload'));
    if (name && !partial && fs.statSync(path.join(page.downloads, name)).size > 0) {
      return { name, data: fs.readFileSync(path.join(page.downloads, name)) };
    }
    assert.ok(Date.now() < until, message);
    await sleep(20);
  }
}

// "Save run": the file the browser saved, its name and text.
export async function savedRun(page) {
  const before = new Set(fs.readdirSync(page.downloads));
  await page.click('#save-run');
  const { name, data } = await downloaded(page, (file) => !before.has(file) && file.endsWith('.script'),
    'the run is saved within 5 s');
  return { name, text: data.toString('utf8') };
}

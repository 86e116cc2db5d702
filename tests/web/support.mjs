// What the browser tests share: the site served on 127.0.0.1, Debian's chromium driven
// by playwright-core, the pictures that the canvas shows sampled on the PC's pixel
// grid, and the same demo's snapshots from a scripted headless run for comparison.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { chromium } from 'playwright-core';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const siteFolder = process.env.PCSIM_SITE || path.join(repo, 'build-web', 'site');
const binFolder = process.env.PCSIM_BIN_DIR || path.join(repo, 'build', 'bin');

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Serves the site's files, and nothing outside it, until close().
export async function serveSite() {
  const root = path.resolve(siteFolder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.resolve(root, '.' + (name.endsWith('/') ? name + 'index.html' : name));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const type = contentTypes[path.extname(file)] || 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// chromium from PCSIM_CHROMIUM or the PATH; playwright never downloads a browser here.
function chromiumPath() {
  if (process.env.PCSIM_CHROMIUM) return process.env.PCSIM_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('chromium is not on the PATH (or name it in PCSIM_CHROMIUM)');
}

export async function launchBrowser() {
  // No connections to the browser maker's services: the tests run offline.
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// A page of the site, with its script errors collected in page.errors.
// The site served and chromium started before a file's tests, both closed after them:
// run.site and run.browser while the tests run.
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

export async function openPage(browser, site, address) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(site.url + address);
  return page;
}

export async function waitForExit(page, timeout = 5000) {
  await page.waitForFunction(() => window.pcsim.exitStatus !== null, null, { timeout });
  return page.evaluate(() => window.pcsim.exitStatus);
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
  const shot = decodePng(await page.locator('#screen').screenshot());
  const pixels = new Array(width * height);
  for (let y = 0; y < height; ++y) {
    const row = Math.floor(((y + 0.5) * shot.height) / height);
    for (let x = 0; x < width; ++x) {
      pixels[y * width + x] = shot.pixels[row * shot.width + Math.floor(((x + 0.5) * shot.width) / width)];
    }
  }
  return { width, height, pixels };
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
    await page.waitForFunction((before) => window.pcsim.polls > before || window.pcsim.exitStatus !== null, polls);
  }
}

// Waits until the canvas shows the expected picture; the difference if it never does.
export async function differenceOnceShown(page, expected, timeout = 3000) {
  const until = Date.now() + timeout;
  for (;;) {
    const difference = firstDifference(await shownPicture(page, expected.width, expected.height), expected);
    if (difference === null || Date.now() > until) return difference;
    await page.waitForTimeout(50);
  }
}

// Runs the native demo headless from the script, with the arguments; the snapshot's
// picture and files.
export function headlessSnapshot(demo, script, snapshot, args = []) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pcsim-web-'));
  try {
    fs.writeFileSync(path.join(folder, 'run.script'), script);
    try {
      execFileSync(path.join(binFolder, demo), args, {
        env: { ...process.env, PCSIM_SCRIPT: path.join(folder, 'run.script'), PCSIM_OUT: folder },
        stdio: 'ignore',
      });
    } catch (error) {
      if (error.status === null || error.status === undefined) throw error;
    }
    const file = (suffix) => fs.readFileSync(path.join(folder, snapshot + suffix));
    return { picture: decodePng(file('.png')), dac: file('.dac'), text: file('.txt').toString('latin1') };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

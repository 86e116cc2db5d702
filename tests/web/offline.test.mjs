// Installable and offline: the site has a web manifest with its icons, and after one
// visit of the gallery every demo runs with the server gone.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { launchBrowser, openPage, serveSite, siteFolder, waitFor, waitForExit } from './support.mjs';

const demos = fs.readFileSync(path.join(siteFolder, '..', 'demos.txt'), 'utf8').split(/\s+/).filter(Boolean);

test('the manifest names the gallery as the app to install, with icons of 192 and 512 pixels', () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(siteFolder, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.start_url, 'index.html');
  assert.equal(manifest.display, 'standalone');
  for (const icon of manifest.icons) {
    const data = fs.readFileSync(path.join(siteFolder, icon.src));
    const [width, height] = [data.readUInt32BE(16), data.readUInt32BE(20)];
    assert.equal(`${width}x${height}`, icon.sizes);
  }
  assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '512x512']);
});

test('the whole site is under 1 MB', () => {
  let bytes = 0;
  for (const entry of fs.readdirSync(siteFolder, { recursive: true, withFileTypes: true })) {
    if (entry.isFile()) bytes += fs.statSync(path.join(entry.parentPath ?? entry.path, entry.name)).size;
  }
  assert.ok(bytes < 1e6, `${bytes} bytes`);
});

test('after one visit of the gallery, every demo runs with the server gone', async () => {
  const site = await serveSite();
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser, site, 'index.html');
    await waitFor(page, async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return registration?.active?.state === 'activated';
    }, 20000);
    await site.close();
    for (const demo of demos) {
      await page.goto(site.url + demo + '.html' + (demo === 'joymon' ? '?args=1' : ''));
      await waitFor(page, () => window.pcsim.polls > 0 || window.pcsim.exitStatus !== null);
      if (await page.evaluate(() => window.pcsim.exitStatus === null)) {
        // Every demo that waits ends on the Key button, joysketch on Button 2.
        for (let taps = 0; taps < 3 && (await page.evaluate(() => window.pcsim.exitStatus === null)); ++taps) {
          await page.click(demo === 'joysketch' ? '#button2' : '#key');
          await page.waitForFunction(() => window.pcsim.exitStatus !== null, { timeout: 300 }).catch(() => {});
        }
      }
      assert.equal(await waitForExit(page), 0, `${demo} ran offline`);
    }
    await page.goto(site.url + 'index.html');
    assert.equal((await page.$$('.gallery a')).length, demos.length);
    await page.done();
  } finally {
    await browser.close();
    await site.close();
  }
});

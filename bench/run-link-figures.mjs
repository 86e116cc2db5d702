// The size of a "Copy link" address for a drawing in joysketch, in Debian's chromium (or
// PCSIM_BROWSER=firefox) with the site served on 127.0.0.1: the pointer drawn along
// smooth curves, a move every 16 ms or so (about 30 a second reach the demo, a hand's
// pace), for SECONDS of real time (default 180), button 1 clicked every 10 s to step
// the colour; then the link made and measured against the saved script, opened in a
// fresh page and replayed to its end, where its last line, a verify of the state the
// drawing had, must hold (the page's messages say when one does not). Needs the site
// (tools/build-web.sh) and tests/web's packages (npm ci).
// Usage: node bench/run-link-figures.mjs [SECONDS]

import { boxOf, launchBrowser, openPage, serveSite, sleep, textOf } from '../tests/web/support.mjs';

const seconds = Number(process.argv[2] || 180);
const site = await serveSite();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, site, 'joysketch.html');
  await page.waitForFunction(() => document.getElementById('screen').width === 320);
  const box = await boxOf(page, '#screen');
  const started = Date.now();
  let moves = 0;
  let nextClick = 10000;
  while (Date.now() - started < seconds * 1000) {
    const t = (Date.now() - started) / 1000;
    // A slowly turning figure over most of the picture.
    const x = 0.5 + 0.4 * Math.sin(t * 0.9) * Math.cos(t * 0.13);
    const y = 0.5 + 0.4 * Math.sin(t * 1.7 + 1) * Math.cos(t * 0.07);
    await page.mouse.move(box.x + x * box.width, box.y + y * box.height);
    ++moves;
    if (Date.now() - started > nextClick) {
      await page.mouse.down();
      await sleep(80);
      await page.mouse.up();
      nextClick += 10000;
    }
    await sleep(16);
  }
  const script = await page.evaluate(() => new Promise((resolve) => {
    const offer = window.Module.pcsimRun;
    window.Module.pcsimRun = (text) => {
      window.Module.pcsimRun = offer;
      resolve(text);
    };
    window.Module._pcsimTakeRun();
  }));
  await page.click('#copy-link');
  await page.waitForFunction(() => window.pcsim.runLink !== null);
  const link = await page.evaluate(() => window.pcsim.runLink);
  const lines = script.split('\n').filter((line) => line !== '' && !line.startsWith('#'));
  const sticks = lines.filter((line) => line.startsWith('stick ')).length;
  const hash = link.slice(link.indexOf('#'));
  console.log(`joysketch drawn for ${seconds} s: ${moves} pointer moves`);
  console.log(`script: ${script.length} bytes, ${lines.length} lines (${sticks} stick lines)`);
  console.log(`link: ${link.length} characters, of which #run=... ${hash.length}`);
  console.log(`per minute of drawing: ${Math.round((hash.length * 60) / seconds)} characters of address`);

  const opened = Date.now();
  const fresh = await openPage(browser, site, link.slice(site.url.length));
  await fresh.waitForFunction(() => window.pcsim.replaying === true);
  // Looked at from here every half second: a wait in the page longer than the
  // protocol's own timeout (3 minutes) would end with it.
  const until = Date.now() + seconds * 1000 + 60000;
  while (!(await fresh.evaluate(() => window.pcsim.replaying === false)) && Date.now() < until) await sleep(500);
  const messages = await textOf(fresh, '#messages');
  const held = /the replay has ended/.test(messages) && !/went another way/.test(messages);
  console.log(`the link replayed in a fresh page in ${((Date.now() - opened) / 1000).toFixed(1)} s: ` +
    (held ? 'its verify held' : 'IT WENT ANOTHER WAY: ' + messages));
} finally {
  await browser.close();
  await site.close();
}

import { launchBrowser, serveSite, openPage, sleep, waitFor, browserName } from './support.mjs';
const site = await serveSite();
const browser = await launchBrowser();
for (const [demo, keys] of [['primdirect', 0], ['primdirect', 1], ['ball', 1]]) {
  const page = await openPage(browser, site, demo + '.html', { init: () => {
    window.frames_ = 0;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...a) { window.frames_++; return put.apply(this, a); };
  }});
  await waitFor(page, () => window.pcsim.polls > 0);
  for (let i = 0; i < keys; ++i) await page.keyboard.press('a');
  await sleep(500);
  const r = await page.evaluate(() => new Promise((res) => { const f = window.frames_, p = window.pcsim.polls, t = performance.now(); setTimeout(() => res([(window.frames_ - f) * 1000 / (performance.now() - t), (window.pcsim.polls - p) / (performance.now() - t) / 1000]), 3000); }));
  console.log(browserName, demo, keys, 'fps', r[0].toFixed(1), 'Mpolls/s', r[1].toFixed(2));
  await page.done();
}
await browser.close(); await site.close();

// Frame rate of the page in headless chromium (software WebGL 2): frames
// counted over a measured span, windowed (the page's frames paced by the
// browser's animation frames) and full screen with synchronization N (no
// pacing, as fast as the page can draw). Usage: node web_frame_rate.js BUILD_WEB [SECONDS]
'use strict';
const path = require('node:path');
const h = require(path.join(__dirname, '..', 'tests', 'web', 'harness'));

async function measure(browser, server, query, answer, seconds) {
  const page = await h.start(browser, server, query);
  try {
    await h.waitForDialog(page);
    await h.answer(page, answer);
    await h.frames(page, 30);  // warm-up
    const first = await h.frameCount(page);
    const start = Date.now();
    await h.sleep(seconds * 1000);
    const frames = (await h.frameCount(page)) - first;
    return frames / ((Date.now() - start) / 1000);
  } finally {
    await page.close();
  }
}

(async () => {
  const root = process.argv[2];
  const seconds = Number(process.argv[3] || 10);
  const server = await h.serve(root);
  const browser = await h.launch();
  try {
    const windowed = await measure(browser, server, '', 'No', seconds);
    const fullscreen = await measure(browser, server, '?synchronization=N', 'Yes', seconds);
    console.log(`page 800x600 windowed (animation frames): ${windowed.toFixed(1)} fps`);
    console.log(`page 800x600 full screen, synchronization N: ${fullscreen.toFixed(1)} fps`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch(error => {
  console.error(error);
  process.exit(1);
});

// The page where the browser or the user works against it: the WebGL context
// lost and given back (or never), korvalen.wasm and korvalen.data missing or
// cut short, F12 held with the page's memory measured, multisampling as WebGL
// 2 offers it, oversized widths, touch input with Chromium's touch emulation,
// and refused full-screen and pointer-lock requests.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {describe, test} = require('node:test');
const h = require('./harness');

// The page served and one browser for this file's tests.
const ctx = h.usePage();

// The page's WEBGL_lose_context, asked of the program's own context and kept:
// a lost context gives out no extensions.
const loseContext = page => page.evaluate(() => {
  window.korvalenLose = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
  korvalenLose.loseContext();
});
const restoreContext = page => page.evaluate(() => korvalenLose.restoreContext());
const notice = page => page.evaluate(() => {
  const n = document.getElementById('notice');
  return n.hidden ? null : n.textContent;
});

describe('context loss', () => {
  test('a lost context stops the frames with a notice; given back, the display is rebuilt with the same camera', async () => {
    const page = await h.startFlying(ctx.browser, ctx.server);
    try {
      // A pointer-locked mouse turns the camera (time plays no part with the clocks frozen).
      await page.mouse.click(400, 300, {button: 'middle'});
      await h.waitFor(page, () => document.pointerLockElement === canvas, 'Pointer Lock');
      for (let i = 0; i < 5; ++i) await page.mouse.move(400 + 30 * (i + 1), 300);
      await h.frames(page, 3);
      const turned = await h.readCanvas(page);

      await loseContext(page);
      await h.waitFor(page, () => !document.getElementById('notice').hidden, 'the notice');
      assert.match(await notice(page), /graphics were lost.*Waiting/);
      const stopped = await h.frameCount(page);
      await h.sleep(500);
      assert.equal(await h.frameCount(page), stopped, 'the program drew into a lost context');

      await restoreContext(page);
      await h.frames(page, 5);
      assert.equal(await notice(page), null, 'the notice stayed after the context came back');
      const restored = await h.readCanvas(page);
      // The texture came back from the device's copy and the camera stayed where the mouse turned it.
      const share = h.matchingShare(turned, restored, 0);
      assert.ok(share > 0.999, `only ${share} of the pixels as before the loss`);
      assert.ok(h.nonGreyShare(restored) > 0.2, 'no cubes after the restore');
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });

  test('a context never given back ends in message 5, not a blank page', async () => {
    const page = await h.startFlying(ctx.browser, ctx.server);
    try {
      await loseContext(page);
      await h.waitFor(page, () => !document.getElementById('notice').hidden, 'the notice');
      const box = await h.waitFor(page, () => {
        const b = document.querySelector('dialog.korvalen-box[open]');
        return b && b.querySelector('.korvalen-box-text').textContent;
      }, 'message 5', 30000);
      assert.equal(box, "Couldn't create Direct3D device interface.");
      assert.deepEqual(await h.dialog(page), {caption: 'Error', text: box, buttons: ['OK']});
      assert.equal(await notice(page), null);
      await h.answer(page, 'OK');
      await h.waitFor(page, () => /ended/.test(document.getElementById('status').textContent), 'the end');
    } finally {
      await page.close();
    }
  });
});

describe('downloads', () => {
  // A copy of build-web/ with one file removed or cut to `keep` bytes, served on its own.
  async function brokenServer(file, keep) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvalen-broken-'));
    for (const name of fs.readdirSync(h.webRoot)) {
      if (name !== file) fs.copyFileSync(path.join(h.webRoot, name), path.join(dir, name));
      else if (keep !== undefined) fs.writeFileSync(path.join(dir, name), fs.readFileSync(path.join(h.webRoot, name)).subarray(0, keep));
    }
    const s = await h.serve(dir);
    return {url: s.url, close: () => { s.close(); fs.rmSync(dir, {recursive: true, force: true}); }};
  }

  const cases = [
    {file: 'korvalen.wasm', what: /korvalen\.wasm could not be downloaded: the server answered 404/},
    {file: 'korvalen.wasm', keep: 30000, what: /korvalen\.wasm could not be started/},
    {file: 'korvalen.data', what: /korvalen\.data could not be downloaded: the server answered 404/},
    {file: 'korvalen.data', keep: 20000, what: /korvalen\.data is incomplete: 20000 of its \d+ bytes arrived/},
  ];
  for (const c of cases) {
    test(`${c.file} ${c.keep === undefined ? 'missing (404)' : 'cut short'} is told on the page`, async () => {
      const broken = await brokenServer(c.file, c.keep);
      const page = await h.start(ctx.browser, broken, '');
      try {
        const text = await h.waitFor(page, () => {
          const s = document.getElementById('status');
          return s.className === 'failed' && s.textContent;
        }, 'the failure on the page');
        assert.match(text, c.what);
        assert.match(text, /Reloading the page may help/);
        assert.equal(await h.dialog(page), null, 'the program started');
        assert.equal(await h.frameCount(page), 0);
      } finally {
        await page.close();
        broken.close();
      }
    });
  }
});

describe('memory', () => {
  test('F12 held: every picture offered as a download, none kept in the page', async (t) => {
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'korvalen-downloads-'));
    const page = await h.start(ctx.browser, ctx.server, '?clock=frozen', () => {
      window.korvalenBeforeStart = (FS) => { window.korvalenFS = FS; };
      // The names the page offers as downloads: headless chromium itself
      // accepts only the first 30 or so of a quick series.
      window.korvalenOffered = [];
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function() {
        if (this.download) window.korvalenOffered.push(this.download);
        return click.call(this);
      };
    });
    try {
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
      await h.waitForDialog(page);
      await h.answer(page, 'No');
      await h.frames(page, 5);
      const heap = async () => {
        await session.send('HeapProfiler.collectGarbage');
        return (await page.metrics()).JSHeapUsedSize;
      };
      const shots = () => page.evaluate(() => {
        const names = korvalenFS.readdir('.').filter(n => /^screen\d{3}\.bmp$/.test(n));
        return {count: names.length, bytes: names.reduce((sum, n) => sum + korvalenFS.stat(n).size, 0)};
      });
      const heapBefore = await heap();
      await page.keyboard.down('F12');
      await h.sleep(2500);
      await page.keyboard.up('F12');
      await h.frames(page, 3);
      const after = await shots();
      const heapAfter = await heap();
      // 800 x 600 at 24 bits: 1.44 MB a picture.
      const kept = 800 * 600 * 3 * after.count;
      t.diagnostic(`${after.count} screenshots; file system ${after.bytes} bytes of them; ` +
                   `JS heap ${heapBefore} -> ${heapAfter} bytes`);
      assert.ok(after.count >= 10, `only ${after.count} screenshots in 2.5 s`);
      assert.equal(after.bytes, 0, `the page's file system keeps ${after.bytes} bytes of pictures`);
      assert.ok(heapAfter - heapBefore < kept / 4,
                `the heap grew by ${heapAfter - heapBefore} bytes over ${after.count} pictures of 1.44 MB`);
      // The names stay taken: the next picture is the next number, not screen000.bmp again.
      await h.tap(page, 'F12');
      const next = `screen${String(after.count).padStart(3, '0')}.bmp`;
      assert.ok(await page.evaluate(n => korvalenFS.readdir('.').includes(n), next), `no ${next}`);
      const taken = await page.evaluate(() => korvalenFS.readdir('.').filter(n => /^screen\d{3}\.bmp$/.test(n)).sort());
      assert.deepEqual(await page.evaluate(() => window.korvalenOffered.slice().sort()), taken,
                       'not every screenshot was offered as a download');
      for (let i = 0; i < 100 && !fs.existsSync(path.join(downloads, 'screen000.bmp')); ++i) await h.sleep(100);
      await h.sleep(300);
      const first = h.readBmp(fs.readFileSync(path.join(downloads, 'screen000.bmp')));
      assert.deepEqual([first.width, first.height], [800, 600]);
    } finally {
      await page.close();
      fs.rmSync(downloads, {recursive: true, force: true});
    }
  });
});

describe('device parameters', () => {
  test('multisample = 4 runs where WebGL 2 offers 4 samples, and 16 ends in message 5', async () => {
    const plain = await h.startFlying(ctx.browser, ctx.server);
    const single = await h.readCanvas(plain);
    await plain.close();
    const page = await h.startFlying(ctx.browser, ctx.server, '?clock=frozen&multisample=4');
    try {
      const offered = await page.evaluate(() => {
        const gl = canvas.getContext('webgl2');
        return Array.from(gl.getInternalformatParameter(gl.RENDERBUFFER, gl.RGBA8, gl.SAMPLES));
      });
      assert.ok(offered.includes(4), `the browser offers ${offered} samples`);
      const frame = await h.readCanvas(page);
      assert.ok(h.nonGreyShare(frame) > 0.3, 'no cubes drawn with 4 samples');
      // The same picture, its edges smoothed: most pixels alike, many along the edges not.
      const share = h.matchingShare(single, frame, 0);
      assert.ok(share > 0.8 && share < 0.995, `${share} of the pixels as without samples`);
      assert.equal(await h.dialog(page), null);
    } finally {
      await page.close();
    }
    const refused = await h.start(ctx.browser, ctx.server, '?clock=frozen&multisample=16');
    try {
      await h.waitForDialog(refused);
      await h.answer(refused, 'No');
      await h.waitFor(refused, () => /Direct3D device/.test(
        (document.querySelector('dialog.korvalen-box[open] .korvalen-box-text') || {}).textContent), 'message 5');
    } finally {
      await refused.close();
    }
  });

  for (const width of [8193, 99999999]) {
    test(`?width=${width} is held to the desktop and the page runs`, async () => {
      const page = await h.startFlying(ctx.browser, ctx.server, `?clock=frozen&width=${width}`);
      try {
        const desktop = await page.evaluate(() => Math.max(screen.width, innerWidth));
        const size = await page.evaluate(() => [canvas.width, canvas.height]);
        assert.deepEqual(size, [Math.min(desktop, 8192), 600]);
        await h.frames(page, 3);
        assert.ok(h.nonGreyShare(await h.readCanvas(page)) > 0.2, 'no picture shown');
        assert.equal(await h.dialog(page), null);
      } finally {
        await page.close();
      }
    });
  }
});

describe('touch and refusals', () => {
  test('with a touch screen, a drag turns the camera and the buttons press keys', async () => {
    const page = await ctx.browser.newPage();
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));
    try {
      const session = await page.createCDPSession();
      await session.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
      await page.goto(ctx.server.url + '?clock=frozen');
      await h.waitForDialog(page);
      await h.answer(page, 'No');
      await h.frames(page, 5);
      assert.equal(await page.evaluate(() => document.getElementById('touch').hidden), false, 'no touch controls');
      const start = await h.readCanvas(page);
      const button = async label => {
        const buttons = await page.$$('#touch button');
        for (const b of buttons) if ((await b.evaluate(e => e.textContent)) === label) return b.boundingBox();
        throw new Error(`no touch button ${label}`);
      };
      // H held on its button shows the help; let go, the picture is the first one again.
      const help = await button('H');
      await page.touchscreen.touchStart(help.x + help.width / 2, help.y + help.height / 2);
      await h.frames(page, 4);
      const helped = await h.readCanvas(page);
      await page.touchscreen.touchEnd();
      await h.frames(page, 3);
      assert.ok(h.changedIn(start, helped, {left: 88, top: 48, right: 600, bottom: 320}) > 200, 'H showed no help');
      assert.ok(h.matchingShare(start, await h.readCanvas(page), 0) > 0.999, 'the help stayed after H was let go');
      // A finger dragged 600 pixels right turns the camera 60 degrees: the block leaves the view.
      const box = await page.evaluate(() => {
        const r = canvas.getBoundingClientRect();
        return {x: r.left, y: r.top};
      });
      await page.touchscreen.touchStart(box.x + 100, box.y + 100);
      for (let i = 1; i <= 20; ++i) await page.touchscreen.touchMove(box.x + 100 + 30 * i, box.y + 100);
      await page.touchscreen.touchEnd();
      await h.frames(page, 3);
      const turned = h.nonGreyShare(await h.readCanvas(page));
      assert.ok(turned < h.nonGreyShare(start) / 3, `after the drag ${turned} covered (was ${h.nonGreyShare(start)})`);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });

  // Headless chromium grants both without a gesture: here it refuses them as
  // a browser does without one, with a rejected promise.
  test('refused full-screen and pointer-lock requests leave no unhandled rejection', async () => {
    const page = await h.start(ctx.browser, ctx.server, '?clock=frozen', () => {
      window.korvalenRejections = [];
      window.korvalenRefused = [];
      window.addEventListener('unhandledrejection', e => window.korvalenRejections.push(String(e.reason)));
      const refuse = what => function() {
        window.korvalenRefused.push(what);
        return Promise.reject(new DOMException(`${what} refused`, 'NotAllowedError'));
      };
      Element.prototype.requestFullscreen = refuse('full screen');
      Element.prototype.requestPointerLock = refuse('pointer lock');
    });
    try {
      await h.waitForDialog(page);
      await h.answer(page, 'Yes');
      await h.frames(page, 5);
      // While flying a press on the canvas asks for Pointer Lock; F4 asks for a window and full screen again.
      await page.mouse.click(400, 300, {button: 'middle'});
      await h.tap(page, 'F4');
      await h.tap(page, 'F4');
      await h.frames(page, 5);
      await h.sleep(300);
      const refused = await page.evaluate(() => window.korvalenRefused);
      assert.deepEqual([...new Set(refused)].sort(), ['full screen', 'pointer lock']);
      assert.deepEqual(await page.evaluate(() => window.korvalenRejections), []);
      assert.deepEqual(page.errors, []);
      assert.equal(await h.dialog(page), null);
      assert.ok(h.nonGreyShare(await h.readCanvas(page)) > 0.3, 'the program stopped drawing');
    } finally {
      await page.close();
    }
  });

  // Headless chromium grants no screen wake lock, so the page is given a
  // Screen Wake Lock API that grants each request and counts what it holds.
  test('the screen is kept on while in full screen, and let go in a window', async () => {
    const page = await h.start(ctx.browser, ctx.server, '?clock=frozen', () => {
      const wake = window.korvalenWake = {requests: [], held: 0};
      Object.defineProperty(navigator, 'wakeLock', {configurable: true, value: {
        request(type) {
          wake.requests.push(type);
          ++wake.held;
          const lock = new EventTarget();
          let released = false;
          lock.release = async () => {
            if (released) return;
            released = true;
            --wake.held;
            lock.dispatchEvent(new Event('release'));
          };
          return Promise.resolve(lock);
        },
      }});
    });
    const wake = () => page.evaluate(() => ({requests: window.korvalenWake.requests.length, held: window.korvalenWake.held,
                                            fullscreen: !!document.fullscreenElement}));
    try {
      await h.waitForDialog(page);
      await h.answer(page, 'Yes');
      await h.frames(page, 5);
      await h.waitFor(page, () => window.korvalenWake.held === 1, 'a wake lock in full screen');
      assert.deepEqual(await wake(), {requests: 1, held: 1, fullscreen: true});
      assert.deepEqual(await page.evaluate(() => window.korvalenWake.requests), ['screen']);
      await h.tap(page, 'F4');
      await h.waitFor(page, () => !document.fullscreenElement && window.korvalenWake.held === 0, 'the lock let go');
      await h.frames(page, 5);
      assert.deepEqual(await wake(), {requests: 1, held: 0, fullscreen: false});
      await h.tap(page, 'F4');
      await h.waitFor(page, () => window.korvalenWake.held === 1, 'a wake lock again in full screen');
      assert.deepEqual(await wake(), {requests: 2, held: 1, fullscreen: true});
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });
});

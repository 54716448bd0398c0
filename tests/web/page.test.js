// The page in headless chromium: the start-up question in both languages, the
// picture (cubes, fog, texture, text) read back from the canvas, the controls
// of the README, the camera from keys and a pointer-locked mouse, F12's BMP
// downloads, message 6 for missing or damaged data, and the frame against the
// Linux build's for each fog equation. KORVALEN_WEB_ROOT names build-web/,
// KORVALEN_REFERENCE_FRAMES a directory of the Linux frames
// (tests/web/reference_frame.cpp).
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, describe, test} = require('node:test');
const h = require('./harness');

// The page served and one browser for this file's tests.
const ctx = h.usePage();

// Text cells of the 800 x 600 text screen: row r spans rows 16r..16r+16, column c starts at x 11c.
const cells = (column, row, columns, rows = 1) =>
  ({left: 11 * column, top: 16 * row, right: Math.min(800, 11 * (column + columns) + 5), bottom: 16 * (row + rows)});

describe('start-up', () => {
  const questions = [
    {query: '', caption: 'Start FullScreen?', text: 'Would You Like To Run In Fullscreen Mode?'},
    {query: '?language=1', caption: 'Nastavenie obrazovky (pocas behu pomocou F4)', text: 'Cela obrazovka?'},
  ];
  for (const q of questions) {
    test(`the question is asked in the page${q.query ? ' in Slovak' : ''} and No gives a window`, async () => {
      const page = await h.start(ctx.browser, ctx.server, q.query);
      try {
        const box = await h.waitForDialog(page);
        assert.deepEqual(box, {caption: q.caption, text: q.text, buttons: ['Yes', 'No']});
        assert.equal(await h.frameCount(page), 0, 'the program draws before the question is answered');
        await h.answer(page, 'No');
        await h.frames(page, 3);
        const size = await page.evaluate(() => [canvas.width, canvas.height, canvas.style.visibility]);
        assert.deepEqual(size, [800, 600, 'visible']);
        assert.equal(await h.dialog(page), null);
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    });
  }

  // The question's mnemonics: Y gives full screen (the key press lets the browser grant it), N a window.
  for (const [key, fullscreen] of [['KeyY', true], ['KeyN', false]]) {
    test(`${key.slice(3)} on the keyboard answers the question`, async () => {
      const page = await h.start(ctx.browser, ctx.server, '?clock=frozen');
      try {
        await h.waitForDialog(page);
        await page.keyboard.press(key);
        await h.frames(page, 3);
        assert.equal(await h.dialog(page), null);
        assert.equal(await page.evaluate(() => document.fullscreenElement === document.getElementById('screen')), fullscreen);
        assert.ok(h.nonGreyShare(await h.readCanvas(page)) > 0.3, 'no cubes drawn');
      } finally {
        await page.close();
      }
    });
  }

  test('a width and height in the query override data/init.txt', async () => {
    const page = await h.startFlying(ctx.browser, ctx.server, '?clock=frozen&width=640&height=400');
    try {
      const frame = await h.readCanvas(page);
      assert.deepEqual([frame.width, frame.height], [640, 400]);
      assert.deepEqual(h.pixel(frame, 2, 399), [128, 128, 128], 'the corner is not the fog grey');
    } finally {
      await page.close();
    }
  });

  // WinMain returns the wParam of the last message taken: Escape's key code.
  test('Escape ends the program with exit code 27', async () => {
    const page = await h.startFlying(ctx.browser, ctx.server);
    try {
      await page.keyboard.down('Escape');
      await h.waitFor(page, () => /ended \(27\)/.test(document.getElementById('status').textContent),
                      'the end of the program');
    } finally {
      await page.close();
    }
  });
});

describe('picture', () => {
  let page, normal;
  before(async () => {
    page = await h.startFlying(ctx.browser, ctx.server);
    normal = await h.readCanvas(page);
  });
  after(async () => page && page.close());

  test('grey fog background with textured cubes, far ones fading into the grey', () => {
    for (const [x, y] of [[1, 599], [799, 599], [400, 300]])
      assert.deepEqual(h.pixel(normal, x, y), [128, 128, 128], `pixel ${x}, ${y} is not the fog grey`);
    // The nearest cubes (top-left quadrant around 230, 200) show the light texture.
    const near = h.pixel(normal, 230, 200);
    assert.ok(near.every(c => c > 140) && near[0] > 160, `near cube pixel ${near} is not the bright texture`);
    // Towards the centre the cubes are further and fogged: closer to the grey.
    const far = h.pixel(normal, 370, 270);
    assert.ok(Math.max(...far.map(c => Math.abs(c - 128))) < Math.max(...near.map(c => Math.abs(c - 128))),
              `far pixel ${far} is not foggier than near ${near}`);
    const share = h.nonGreyShare(normal);
    assert.ok(share > 0.3 && share < 0.9, `cubes cover ${share} of the frame`);
    // The frame rate sits top left.
    assert.ok(h.changedIn(normal, {width: 800, height: 600, rgba: Buffer.alloc(normal.rgba.length, 128)},
                          cells(0, 0, 4), 60) > 20, 'no frame-rate text top left');
  });

  // Each held control changes the picture where the README says it does.
  const controls = [
    {keys: ['KeyT'], what: 'T switches texturing off', area: {left: 200, top: 150, right: 300, bottom: 260}},
    {keys: ['KeyL'], what: 'L switches lighting on', area: {left: 200, top: 150, right: 300, bottom: 260}},
    {keys: ['KeyP'], what: 'P draws wireframe', area: {left: 200, top: 150, right: 300, bottom: 260}},
    {keys: ['KeyF'], what: 'F switches the fog off', area: {left: 330, top: 230, right: 470, bottom: 370}},
    // The equations part most on the nearer cubes, where they differ by a few levels only.
    {keys: ['Digit2'], what: '2 chooses exponential squared fog', area: {left: 150, top: 100, right: 650, bottom: 500},
     levels: 3},
    {keys: ['Digit3'], what: '3 chooses linear fog', area: {left: 150, top: 100, right: 650, bottom: 500}, levels: 3},
    {keys: ['KeyH'], what: 'H shows the help', area: cells(8, 3, 50, 17)},
  ];
  for (const c of controls) {
    test(c.what, async () => {
      const held = await h.holding(page, c.keys);
      const changed = h.changedIn(normal, held, c.area, c.levels || 16);
      assert.ok(changed > 200, `only ${changed} pixels changed`);
      // Released (fog equations stay chosen until 1 is pressed), the picture is the first one again.
      if (c.keys[0].startsWith('Digit')) await h.holding(page, ['Digit1']);
      const back = await h.readCanvas(page);
      assert.ok(h.matchingShare(normal, back, 0) > 0.999, 'the picture did not come back after the key');
    });
  }

  test('Ctrl+L switches the help to Slovak and back', async () => {
    const english = await h.holding(page, ['KeyH']);
    await h.tap(page, 'KeyL', ['Control']);
    const slovak = await h.holding(page, ['KeyH']);
    // "Pouzivane klavesy:" against "Controls:" on row 5.
    assert.ok(h.changedIn(english, slovak, cells(15, 5, 18)) > 50, 'the help did not change language');
    await h.tap(page, 'KeyL', ['Control']);
    const again = await h.holding(page, ['KeyH']);
    assert.ok(h.matchingShare(english, again, 0) > 0.999, 'a second Ctrl+L did not bring English back');
  });
});

describe('full screen', () => {
  test('F4 rebuilds the display full screen through the Fullscreen API and back', async () => {
    const page = await h.startFlying(ctx.browser, ctx.server);
    try {
      const windowed = await h.readCanvas(page);
      const states = [];
      for (let i = 0; i < 2; ++i) {
        await h.tap(page, 'F4');
        await h.frames(page, 3);
        states.push(await page.evaluate(() => [document.fullscreenElement === document.getElementById('screen'), canvas.width, canvas.height]));
        // The rebuilt display draws the block again from the start pose (a new Scene's
        // first frame turns the cubes by its initial 5 ms, so not to the pixel).
        const share = h.nonGreyShare(await h.readCanvas(page));
        assert.ok(Math.abs(share - h.nonGreyShare(windowed)) < 0.02, `after F4 number ${i + 1} ${share} covered`);
      }
      assert.deepEqual(states, [[true, 800, 600], [false, 800, 600]]);
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });
});

describe('camera', () => {
  // Keys move by the frame time, so these run on the real clock; the spin
  // turns the cubes meanwhile but not the measures: how much of the frame
  // the block covers.
  const moves = [
    {key: 'ArrowDown', what: 'Arrow Down flies backward until the block is lost in the fog'},
    {key: 'ArrowLeft', what: 'Arrow Left turns the block out of view'},
    {key: 'PageUp', what: 'Page Up looks up past the block'},
    {button: 'left', what: 'the left button flies forward through the block and past it', ms: 2600},
    {button: 'right', what: 'the right button flies backward'},
  ];
  for (const m of moves) {
    test(m.what, async () => {
      const page = await h.startFlying(ctx.browser, ctx.server, '');
      try {
        const before = h.nonGreyShare(await h.readCanvas(page));
        if (m.key) {
          await page.keyboard.down(m.key);
        } else {
          await page.mouse.move(400, 300);
          await page.mouse.down({button: m.button});
        }
        await h.sleep(m.ms || 1600);
        const during = h.nonGreyShare(await h.readCanvas(page));
        if (m.key) await page.keyboard.up(m.key);
        else await page.mouse.up({button: m.button});
        assert.ok(before > 0.3, `the block covers ${before} at the start`);
        assert.ok(during < before / 3, `still ${during} of the frame covered (was ${before})`);
        // R puts the camera back.
        await h.holding(page, ['KeyR'], 3);
        const reset = h.nonGreyShare(await h.readCanvas(page));
        assert.ok(reset > 0.3, `after R the block covers ${reset}`);
      } finally {
        await page.close();
      }
    });
  }

  test('Shift slows the flight: the same time backward leaves the block in view', async () => {
    const page = await h.startFlying(ctx.browser, ctx.server, '');
    try {
      const before = h.nonGreyShare(await h.readCanvas(page));
      await page.keyboard.down('Shift');
      await page.keyboard.down('ArrowDown');
      await h.sleep(1600);
      const during = h.nonGreyShare(await h.readCanvas(page));
      await page.keyboard.up('ArrowDown');
      await page.keyboard.up('Shift');
      // 5 units a second instead of 25: about 8 units back, the block smaller but there.
      assert.ok(during > before / 4 && during < before, `${during} covered (was ${before})`);
    } finally {
      await page.close();
    }
  });

  test('a pointer-locked mouse turns the camera by its motion', async () => {
    const page = await h.startFlying(ctx.browser, ctx.server);
    try {
      const before = await h.readCanvas(page);
      // The cursor is hidden while flying: a click on the canvas takes Pointer Lock.
      await page.mouse.click(400, 300, {button: 'middle'});
      await h.waitFor(page, () => document.pointerLockElement === canvas, 'Pointer Lock');
      // 0.1 degree per pixel: 900 pixels right turn 90 degrees, the block leaves the view.
      for (let i = 0; i < 30; ++i) await page.mouse.move(400 + 30 * (i + 1), 300);
      await h.frames(page, 3);
      const turned = await h.readCanvas(page);
      assert.ok(h.nonGreyShare(turned) < h.nonGreyShare(before) / 3,
                `after the motion ${h.nonGreyShare(turned)} covered (was ${h.nonGreyShare(before)})`);
    } finally {
      await page.close();
    }
  });
});

describe('files', () => {
  // act(page, directory) on a flying page whose downloads land in a fresh
  // directory, removed afterwards; waitForFirst waits for screen000.bmp there.
  async function withDownloads(act) {
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'korvalen-downloads-'));
    const page = await h.startFlying(ctx.browser, ctx.server);
    try {
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
      await act(page, downloads);
    } finally {
      await page.close();
      fs.rmSync(downloads, {recursive: true, force: true});
    }
  }
  async function waitForFirst(downloads) {
    const file = path.join(downloads, 'screen000.bmp');
    for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await h.sleep(100);
    await h.sleep(300);
    return fs.readdirSync(downloads).filter(n => !n.endsWith('.crdownload')).sort();
  }

  test('F12 offers screen000.bmp, screen001.bmp, ... as downloads that decode to the frame', async () => {
    await withDownloads(async (page, downloads) => {
      const frame = await h.readCanvas(page);
      await h.holding(page, ['F12'], 2);
      const names = await waitForFirst(downloads);
      assert.ok(names.length >= 1, 'no download');
      names.forEach((name, i) => assert.equal(name, `screen${String(i).padStart(3, '0')}.bmp`));
      const image = h.readBmp(fs.readFileSync(path.join(downloads, 'screen000.bmp')));
      assert.deepEqual([image.width, image.height], [800, 600]);
      assert.ok(h.matchingShare(frame, image, 0) > 0.99, 'the screenshot is not the frame shown');
    });
  });

  test('a tap of F12, down and up before the next frame, offers one download', async () => {
    await withDownloads(async (page, downloads) => {
      await page.keyboard.press('F12');
      await h.frames(page, 10);
      assert.deepEqual(await waitForFirst(downloads), ['screen000.bmp'], 'one picture for one tap');
    });
  });

  const broken = [
    {what: 'a missing font', query: '', file: 'data/font.bmp', remove: true,
     caption: 'ERROR', text: "Couldn't initialize scene."},
    {what: 'a damaged texture, in Slovak', query: '?language=1', file: 'data/textura.JPG', remove: false,
     caption: 'ERROR', text: 'Chyba pri vytvarani sceny.'},
    {what: 'a texture cut short after its header', query: '', file: 'data/textura.JPG', truncate: 600,
     caption: 'ERROR', text: "Couldn't initialize scene."},
  ];
  for (const b of broken) {
    test(`${b.what} shows message 6`, async () => {
      const page = await h.start(ctx.browser, ctx.server, b.query, (c) => {
        window.korvalenBeforeStart = (FS) => {
          if (c.remove) FS.unlink(c.file);
          else if (c.truncate) FS.writeFile(c.file, FS.readFile(c.file).subarray(0, c.truncate));
          else FS.writeFile(c.file, new Uint8Array(4096).map((_, i) => (i * 73) & 255));
        };
      }, b);
      try {
        await h.waitForDialog(page);
        await h.answer(page, 'No');
        await h.waitFor(page, () => document.querySelector('dialog.korvalen-box[open] .korvalen-box-text'),
                        'message 6');
        const box = await h.dialog(page);
        assert.deepEqual(box, {caption: b.caption, text: b.text, buttons: ['OK']});
        await h.answer(page, 'OK');
        await h.waitFor(page, () => /ended \(0\)/.test(document.getElementById('status').textContent),
                        'the end of the program');
      } finally {
        await page.close();
      }
    });
  }
});

describe('against the Linux build', () => {
  // The Linux frames with the spin held, one per fog equation (fog-1.ppm ...).
  const references = process.env.KORVALEN_REFERENCE_FRAMES;
  const linux = equation => {
    const file = path.join(references || '', `fog-${equation}.ppm`);
    assert.ok(references && fs.existsSync(file), `KORVALEN_REFERENCE_FRAMES holds no ${file}`);
    return h.readPpm(file);
  };
  // The pixels where the Linux frame of this equation differs from those of
  // the other two by more than 3 levels: where only a right formula matches.
  function telling(frames, equation) {
    const own = frames[equation], others = [1, 2, 3].filter(e => e !== equation).map(e => frames[e]);
    const indices = [];
    for (let i = 0; i < own.rgba.length; i += 4)
      if (others.every(o => [0, 1, 2].some(c => Math.abs(own.rgba[i + c] - o.rgba[i + c]) > 3))) indices.push(i);
    return indices;
  }

  test('each fog equation matches the Linux frame, also where the equations differ', async (t) => {
    const frames = {1: linux(1), 2: linux(2), 3: linux(3)};
    const page = await h.startFlying(ctx.browser, ctx.server);
    try {
      for (const equation of [1, 2, 3]) {
        await h.holding(page, [`Digit${equation}`]);
        const web = await h.readCanvas(page);
        const reference = frames[equation];
        assert.deepEqual([web.width, web.height], [reference.width, reference.height]);
        const share = h.matchingShare(web, reference, 3);
        const indices = telling(frames, equation);
        const close = indices.filter(i => [0, 1, 2].every(c => Math.abs(web.rgba[i + c] - reference.rgba[i + c]) <= 3));
        const tellingShare = close.length / indices.length;
        t.diagnostic(`fog ${equation}: ${(100 * share).toFixed(3)} % of pixels within 3 levels, ` +
                     `${(100 * tellingShare).toFixed(3)} % of the ${indices.length} that tell the equations apart`);
        assert.ok(indices.length > 1000, `only ${indices.length} pixels tell fog ${equation} from the others`);
        assert.ok(share >= 0.99, `fog ${equation}: only ${(100 * share).toFixed(3)} % of pixels within 3 levels`);
        assert.ok(tellingShare >= 0.98,
                  `fog ${equation}: only ${(100 * tellingShare).toFixed(3)} % of the telling pixels within 3 levels`);
      }
    } finally {
      await page.close();
    }
  });
});

// The program's page against the careful hand-written page (careful_page.js),
// and against that page given the program's asks (asks=1), in one headless
// chromium on one WebGL renderer: first the pictures with the clock frozen,
// each careful one compared pixel by pixel with the program's; then frame rates
// in alternating blocks, each on a freshly opened page, unpaced and paced by
// animation frames.
// Usage: node web_frame_rate.js BUILD_WEB RENDERER [BLOCKS] [SECONDS]
//        RENDERER: swiftshader | gl-egl | gl (gl needs an X display in DISPLAY)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require(path.join(__dirname, '..', 'tests', 'web', 'harness'));

// Chromium treats Mesa's llvmpipe as no GPU; only past its blocklist does ANGLE run on it.
const kRenderers = {
  'swiftshader': {name: 'SwiftShader (Chromium\'s default without a GPU)',
                  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader']},
  'gl-egl': {name: 'ANGLE over OpenGL ES (EGL) on llvmpipe', args: ['--use-angle=gl-egl', '--ignore-gpu-blocklist']},
  'gl': {name: 'ANGLE over desktop OpenGL (GLX) on llvmpipe', args: ['--use-angle=gl', '--ignore-gpu-blocklist']},
};

// A page settles within its first second (shader compiles, the module's tier-up).
const kSettleMs = 1000;
// As the page's tests hold the page against the Linux frame.
const kSamePicture = {levels: 3, share: 0.99};

// The pages: the program's asks its start-up question, the careful ones start at once.
const kPages = {
  program: {file: 'index.html', query: '', question: true},
  careful: {file: 'careful_page.html', query: '', question: false},
  asks: {file: 'careful_page.html', query: 'asks=1', question: false},
};
const kCareful = ['careful', 'asks'];
const kModes = [
  {name: 'unpaced (full screen, synchronization N)', query: 'synchronization=N', answer: 'Yes'},
  {name: 'animation frames (window)', query: '', answer: 'No'},
];

// One directory for both pages: the program's build, the careful page and the data it loads.
function Site(buildWeb) {
  const root = path.join(__dirname, '..');
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'korvalen-bench-web-'));
  const files = [...['index.html', 'korvalen.js', 'korvalen.wasm', 'korvalen.data'].map(f => path.join(buildWeb, f)),
                 path.join(__dirname, 'careful_page.html'), path.join(__dirname, 'careful_page.js'),
                 path.join(root, 'data', 'textura.JPG'), path.join(root, 'data', 'font.bmp')];
  for (const file of files) fs.symlinkSync(path.resolve(file), path.join(site, path.basename(file)));
  return site;
}

// Opens the page with the query and starts it; the caller closes it.
async function Open(browser, server, which, query, answer) {
  const all = [kPages[which].query, query].filter(Boolean).join('&');
  const page = await h.start(browser, {url: server.url.replace(/index\.html$/, kPages[which].file)},
                             all ? `?${all}` : '');
  if (kPages[which].question) {
    await h.waitForDialog(page);
    await h.answer(page, answer);
  }
  await h.frames(page, 1);
  return page;
}

function CheckErrors(page, which) {
  if (page.errors.length) throw new Error(`the ${which} page failed: ${page.errors.join('; ')}`);
}

// The WebGL 2 renderer these flags give, or null where there is no WebGL 2.
async function RendererName(browser) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl2');
      if (!gl) return null;
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      return gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
    });
  } finally {
    await page.close();
  }
}

async function ReadCarefulFrame(page) {
  const frame = await page.evaluate(() => window.korvalenReadFrame());
  return {width: frame.width, height: frame.height, rgba: Buffer.from(frame.base64, 'base64')};
}

async function ComparePictures(browser, server) {
  const frames = {};
  for (const which of Object.keys(kPages)) {
    // Paced, so that the canvas read back is a frame the browser has shown.
    const page = await Open(browser, server, which, 'clock=frozen', 'No');
    try {
      await h.frames(page, 10);
      frames[which] = which === 'program' ? await h.readCanvas(page) : await ReadCarefulFrame(page);
      CheckErrors(page, which);
    } finally {
      await page.close();
    }
  }
  return kCareful.map(which => SamePicture(frames.program, frames[which], which));
}

function SamePicture(a, b, which) {
  if (a.width !== b.width || a.height !== b.height)
    return {same: false,
            text: `${which}: sizes differ: program ${a.width}x${a.height}, ${which} ${b.width}x${b.height}`};
  let largest = 0;
  for (let i = 0; i < a.rgba.length; i += 4)
    for (let c = 0; c < 3; ++c) largest = Math.max(largest, Math.abs(a.rgba[i + c] - b.rgba[i + c]));
  const percent = share => (100 * share).toFixed(2);
  const within = h.matchingShare(a, b, kSamePicture.levels);
  return {same: within >= kSamePicture.share,
          text: `${which}: ${percent(h.matchingShare(a, b, 0))} % of pixels equal, ${percent(within)} % within ` +
                `${kSamePicture.levels} levels, largest difference ${largest} levels (${a.width}x${a.height})`};
}

// The frames the page has counted so far (at the end of each frame it
// drew) and when the GPU had finished them: the browser queues a page's
// WebGL work, dozens to hundreds of frames ahead of the GPU, and lets the
// queue run empty and fill again in bursts, so the count alone says when
// frames were sent, not drawn. A fence in the page's own context after its
// last counted frame signals once all of them are drawn.
function Sample(page) {
  return page.evaluate(() => new Promise(resolve => {
    const gl = document.getElementById('canvas').getContext('webgl2');
    const frames = Module.korvalenFrames || 0, sent = performance.now();
    const fence = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl.flush();
    (function Poll() {
      if (gl.getSyncParameter(fence, gl.SYNC_STATUS) !== gl.SIGNALED) return setTimeout(Poll, 0);
      gl.deleteSync(fence);
      const time = performance.now();
      resolve({frames, time, latency: time - sent, fullscreen: !!document.fullscreenElement});
    })();
  }));
}

// The CPU time chromium's GPU process has taken so far, in ms, from /proc;
// null where /proc does not show it. That process runs every page's WebGL
// work, and on these renderers rasterises it too; its time per frame moves
// less from block to block than the frame rate, which also moves with how
// well the rasteriser's threads overlap.
const kTicksPerSecond = (() => {
  try {
    return Number(require('node:child_process').execFileSync('getconf', ['CLK_TCK']).toString()) || 100;
  } catch (error) {
    return 100;
  }
})();

function GpuProcessMs(browser) {
  const root = browser.process() && String(browser.process().pid);
  let entries;
  try {
    entries = fs.readdirSync('/proc');
  } catch (error) {
    return null;
  }
  const parent = {}, gpu = [];
  for (const pid of entries) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');  // from the state on
      parent[pid] = fields[1];
      if (fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=gpu-process'))
        gpu.push({pid, ticks: Number(fields[11]) + Number(fields[12])});  // user + system
    } catch (error) {
      // The process ended while being read.
    }
  }
  // This browser's GPU process only: one whose ancestors include the browser.
  const ours = gpu.filter(p => {
    for (let pid = parent[p.pid], depth = 0; pid && depth < 8; pid = parent[pid], ++depth)
      if (pid === root) return true;
    return false;
  });
  return ours.length ? ours.reduce((sum, p) => sum + p.ticks, 0) * 1000 / kTicksPerSecond : null;
}

// Frames drawn per second over `seconds`, after the page has settled; the
// GPU process's CPU time per frame drawn; and how far behind the GPU was at
// the end.
async function Block(browser, server, which, mode, seconds) {
  const page = await Open(browser, server, which, mode.query, mode.answer);
  try {
    await h.sleep(kSettleMs);
    const first = await Sample(page), firstMs = GpuProcessMs(browser);
    await h.sleep(seconds * 1000);
    const last = await Sample(page), lastMs = GpuProcessMs(browser);
    CheckErrors(page, which);
    const frames = last.frames - first.frames;
    return {fps: frames / ((last.time - first.time) / 1000), latency: last.latency, fullscreen: last.fullscreen,
            gpuMs: firstMs === null || lastMs === null || frames <= 0 ? null : (lastMs - firstMs) / frames};
  } finally {
    await page.close();
  }
}

const Median = values => {
  const sorted = values.slice().sort((x, y) => x - y), mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const Range = (values, digits) => `${Math.min(...values).toFixed(digits)}-${Math.max(...values).toFixed(digits)}`;

// A warm-up block of each page, then rounds of one block each, the order
// turning every round so that no page always runs first.
async function MeasureMode(browser, server, mode, blocks, seconds) {
  const pages = Object.keys(kPages);
  for (const which of pages) await Block(browser, server, which, mode, seconds);
  const fps = {}, latency = {}, gpuMs = {}, ratios = {}, fullscreen = {};
  for (const which of pages) [fps[which], latency[which], gpuMs[which], fullscreen[which]] = [[], [], [], false];
  // The program's frame rate over each careful page's, round by round.
  for (const which of kCareful) ratios[which] = [];
  for (let round = 0; round < blocks; ++round) {
    const order = pages.map((_, i) => pages[(i + round) % pages.length]);
    const result = {};
    for (const which of order) {
      result[which] = await Block(browser, server, which, mode, seconds);
      fps[which].push(result[which].fps);
      latency[which].push(result[which].latency);
      if (result[which].gpuMs !== null) gpuMs[which].push(result[which].gpuMs);
      fullscreen[which] = fullscreen[which] || result[which].fullscreen;
    }
    for (const which of kCareful) ratios[which].push(result.program.fps / result[which].fps);
  }
  return {fps, latency, gpuMs, ratios, fullscreen};
}

(async () => {
  const [buildWeb, rendererKey, blocksArg, secondsArg] = process.argv.slice(2);
  const renderer = kRenderers[rendererKey];
  const blocks = Number(blocksArg || 5), seconds = Number(secondsArg || 2);
  if (!buildWeb || !renderer || !Number.isInteger(blocks) || blocks < 1 || !(seconds > 0)) {
    console.error(`usage: node web_frame_rate.js BUILD_WEB ${Object.keys(kRenderers).join('|')} [BLOCKS] [SECONDS]` +
                  ' (BLOCKS a whole number from 1, SECONDS above 0)');
    process.exit(2);
  }
  console.log(`== ${renderer.name} (${renderer.args.join(' ')})`);
  const site = Site(buildWeb);
  // Also when chromium's launcher ends the process on a signal.
  process.on('exit', () => fs.rmSync(site, {recursive: true, force: true}));
  const server = await h.serve(site);
  const browser = await h.launch(renderer.args);
  let samePicture = true;
  try {
    const name = await RendererName(browser);
    if (!name) {
      console.log('not measured: chromium offers no WebGL 2 context with these flags here' +
                  (rendererKey === 'gl' ? ` (DISPLAY=${process.env.DISPLAY || 'unset'}; it needs an X display)` : ''));
      return;
    }
    console.log(`WebGL 2 renderer: ${name}`);
    for (const picture of await ComparePictures(browser, server)) {
      samePicture = samePicture && picture.same;
      console.log(`picture, clock frozen, against the program's page: ${picture.text}` +
                  (picture.same ? '' : ': NOT THE SAME PICTURE, the frame rates below compare different work'));
    }
    console.log('');
    console.log('| frames | program fps (blocks) | careful fps (blocks) | asks fps (blocks) | ' +
                'program/careful (rounds) | program/asks (rounds) |');
    console.log('|---|---|---|---|---|---|');
    const notes = [];
    for (const mode of kModes) {
      const m = await MeasureMode(browser, server, mode, blocks, seconds);
      const pages = Object.keys(kPages), median = {};
      for (const which of pages) median[which] = Median(m.fps[which]);
      console.log(`| ${mode.name} | ` +
                  pages.map(which => `${median[which].toFixed(1)} (${Range(m.fps[which], 1)}) | `).join('') +
                  kCareful.map(which => `${(median.program / median[which]).toFixed(3)} ` +
                                        `(${Range(m.ratios[which], 3)}) |`).join(' '));
      const each = f => pages.map(which => `${which} ${f(which)}`).join(', ');
      notes.push(`  ${mode.name}: ${pages.map(which => `${which} ${m.fps[which].map(f => f.toFixed(1)).join(' ')}`)
                                      .join('; ')}; GPU behind by (median ms): ` +
                 `${each(which => Median(m.latency[which]).toFixed(0))}; ` +
                 'GPU process CPU time per frame (median ms): ' +
                 `${each(which => m.gpuMs[which].length ? Median(m.gpuMs[which]).toFixed(2) : 'not read')}; ` +
                 `in full screen: ${each(which => m.fullscreen[which] ? 'yes' : 'no')}`);
    }
    console.log('');
    console.log('careful: the careful page; asks: the careful page given what the program asks of any page ' +
                'that draws its picture (bench/README.md). ' +
                `${blocks} blocks of ${seconds} s per page and row, each after a warm-up block per page and ` +
                `${kSettleMs / 1000} s of settling; fps: median (range) over the blocks; ratio: of the medians ` +
                '(range of the rounds\' ratios). Each block in fps:');
    for (const note of notes) console.log(note);
  } finally {
    await browser.close();
    server.close();
  }
  if (!samePicture) process.exit(1);
})().catch(error => {
  console.error(error);
  process.exit(1);
});

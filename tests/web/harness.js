// The browser tests' fixture: a static server for build-web/, the system
// chromium headless with software WebGL 2, started through puppeteer-core
// (no browser download), and helpers that read the canvas and drive the page.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream'};

// Serves dir on a free localhost port; resolves to {url, close}.
function serve(dir) {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://localhost').pathname) || 'index.html';
    const file = path.join(dir, name);
    if (!fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => {
    resolve({url: `http://127.0.0.1:${server.address().port}/index.html`, close: () => server.close()});
  }));
}

function chromiumPath() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium is not on the PATH (bash scripts/setup.sh web installs it)');
}

// Chromium's WebGL renderer: SwiftShader's software WebGL 2 for the tests;
// the benchmark passes each renderer's flags.
const kSwiftShader = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

async function launch(renderer = kSwiftShader) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korvalen-chromium-'));
  const args = [...renderer, '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run', '--no-default-browser-check',
                `--user-data-dir=${profile}`, '--window-size=1000,700'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromiumPath(), headless: 'new', args,
                                         defaultViewport: {width: 1000, height: 700}});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// build-web/, or where KORVALEN_WEB_ROOT says.
const webRoot = process.env.KORVALEN_WEB_ROOT || path.join(__dirname, '..', '..', 'build-web');

// The page served and one browser for a test file: {server, browser}, filled
// in before its tests and closed after them.
function usePage() {
  const {after, before} = require('node:test');
  const ctx = {server: null, browser: null};
  before(async () => {
    ctx.server = await serve(webRoot);
    ctx.browser = await launch();
  });
  after(async () => {
    if (ctx.browser) await ctx.browser.close();
    if (ctx.server) ctx.server.close();
  });
  return ctx;
}

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// Waits until fn() (evaluated in the page) is truthy; returns its value.
async function waitFor(page, fn, what, timeout = 30000, ...args) {
  const handle = await page.waitForFunction(fn, {timeout, polling: 50}, ...args).catch(() => {
    throw new Error(`timed out waiting for ${what}`);
  });
  return handle.jsonValue();
}

// The open message box: caption, text and button labels, or null.
function dialog(page) {
  return page.evaluate(() => {
    const box = document.querySelector('dialog.korvalen-box[open]');
    if (!box) return null;
    return {caption: box.querySelector('.korvalen-box-caption').textContent,
            text: box.querySelector('.korvalen-box-text').textContent,
            buttons: Array.from(box.querySelectorAll('button')).map(b => b.textContent)};
  });
}

async function waitForDialog(page) {
  await waitFor(page, () => document.querySelector('dialog.korvalen-box[open]'), 'a message box');
  return dialog(page);
}

async function answer(page, label) {
  const buttons = await page.$$('dialog.korvalen-box[open] button');
  for (const button of buttons) {
    if ((await button.evaluate(b => b.textContent)) === label) {
      await button.click();
      return;
    }
  }
  throw new Error(`no button "${label}" in the message box`);
}

const frameCount = page => page.evaluate(() => (window.Module && Module.korvalenFrames) || 0);

// Waits for n more presented frames.
async function frames(page, n) {
  const start = await frameCount(page);
  await waitFor(page, (target) => (Module.korvalenFrames || 0) >= target, `${n} frames`, 30000, start + n);
}

// The canvas as {width, height, rgba} (rows top-down): the last presented frame.
async function readCanvas(page) {
  const result = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const data = context.getImageData(0, 0, copy.width, copy.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return {width: copy.width, height: copy.height, base64: btoa(binary)};
  });
  return {width: result.width, height: result.height, rgba: Buffer.from(result.base64, 'base64')};
}

// Opens the page with the query, answers the start-up question and waits for frames.
async function start(browser, server, query = '', beforeStart = null, beforeStartArgument = null) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  page.errors = errors;
  if (beforeStart) await page.evaluateOnNewDocument(beforeStart, beforeStartArgument);
  await page.goto(server.url + query);
  return page;
}

async function startFlying(browser, server, query = '?clock=frozen') {
  const page = await start(browser, server, query);
  await waitForDialog(page);
  await answer(page, query.includes('language=1') ? 'No' : 'No');
  await frames(page, 5);
  return page;
}

// Holds the keys (puppeteer key names) for a few frames and returns the frame then.
async function holding(page, keys, n = 4) {
  for (const key of keys) await page.keyboard.down(key);
  await frames(page, n);
  const frame = await readCanvas(page);
  for (const key of keys.slice().reverse()) await page.keyboard.up(key);
  await frames(page, 2);
  return frame;
}

// A key pressed for a few frames, as a hand presses it.
async function tap(page, key, modifiers = []) {
  for (const m of modifiers) await page.keyboard.down(m);
  await page.keyboard.down(key);
  await frames(page, 2);
  await page.keyboard.up(key);
  for (const m of modifiers.slice().reverse()) await page.keyboard.up(m);
  await frames(page, 2);
}

// Picture measures on {width, height, rgba}.
function pixel(frame, x, y) {
  const i = 4 * (y * frame.width + x);
  return [frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]];
}

// Share of pixels further than `by` from the fog grey in some channel.
function nonGreyShare(frame, by = 8) {
  let count = 0;
  for (let i = 0; i < frame.rgba.length; i += 4)
    if (Math.abs(frame.rgba[i] - 128) > by || Math.abs(frame.rgba[i + 1] - 128) > by ||
        Math.abs(frame.rgba[i + 2] - 128) > by) ++count;
  return count / (frame.width * frame.height);
}

// Share of pixels whose channels all lie within `levels` of the other frame's.
function matchingShare(a, b, levels) {
  let count = 0;
  for (let i = 0; i < a.rgba.length; i += 4)
    if (Math.abs(a.rgba[i] - b.rgba[i]) <= levels && Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) <= levels &&
        Math.abs(a.rgba[i + 2] - b.rgba[i + 2]) <= levels) ++count;
  return count / (a.width * a.height);
}

// Pixels that differ by more than `levels` inside the rectangle.
function changedIn(a, b, rect, levels = 16) {
  let count = 0;
  for (let y = rect.top; y < rect.bottom; ++y)
    for (let x = rect.left; x < rect.right; ++x) {
      const p = pixel(a, x, y), q = pixel(b, x, y);
      if (Math.abs(p[0] - q[0]) > levels || Math.abs(p[1] - q[1]) > levels || Math.abs(p[2] - q[2]) > levels) ++count;
    }
  return count;
}

// A binary PPM (P6) as a frame.
function readPpm(file) {
  const bytes = fs.readFileSync(file);
  const header = bytes.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error(`${file} is not a binary PPM`);
  const width = Number(header[1]), height = Number(header[2]);
  const rgb = bytes.subarray(header[0].length);
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba[4 * i] = rgb[3 * i];
    rgba[4 * i + 1] = rgb[3 * i + 1];
    rgba[4 * i + 2] = rgb[3 * i + 2];
    rgba[4 * i + 3] = 255;
  }
  return {width, height, rgba};
}

// A BMP as the screenshot writer writes it (24 or 32 bits, bottom-up or top-down) as a frame.
function readBmp(bytes) {
  if (bytes.length < 54 || bytes.toString('latin1', 0, 2) !== 'BM') throw new Error('not a BMP');
  const offset = bytes.readUInt32LE(10), width = bytes.readInt32LE(18), rawHeight = bytes.readInt32LE(22);
  const bits = bytes.readUInt16LE(28), height = Math.abs(rawHeight);
  if (bits !== 24 && bits !== 32) throw new Error(`BMP of ${bits} bits`);
  const step = bits / 8, pitch = Math.ceil(width * step / 4) * 4;
  if (offset + pitch * height > bytes.length) throw new Error('BMP shorter than its pixels');
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = offset + (rawHeight > 0 ? height - 1 - y : y) * pitch;
    for (let x = 0; x < width; ++x) {
      const p = row + x * step, i = 4 * (y * width + x);
      rgba[i] = bytes[p + 2];
      rgba[i + 1] = bytes[p + 1];
      rgba[i + 2] = bytes[p];
      rgba[i + 3] = 255;
    }
  }
  return {width, height, rgba};
}

module.exports = {webRoot, serve, launch, usePage, sleep, waitFor, dialog, waitForDialog, answer, frames, frameCount, readCanvas,
                  start, startFlying, holding, tap, pixel, nonGreyShare, matchingShare, changedIn, readPpm, readBmp};

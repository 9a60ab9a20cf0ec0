// SPDX-License-Identifier: GPL-3.0-or-later
// browser.js: the few pieces the browser test needs, with nothing to install: a
// static file server on 127.0.0.1, headless Chromium driven through its DevTools
// protocol over a pipe, and a PNG reader for its screenshots.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.zip': 'application/zip', '.png': 'image/png',
};

// Serves the files of dir on a free port of 127.0.0.1, "/" as index.html, with
// Last-Modified and the 304 of a request that has the same If-Modified-Since, as a
// plain static server does. Under /broken/ the archive is missing. Resolves to the
// server; server.sent[name] counts the responses with a body, per file.
function serve(dir) {
  const sent = {};
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(req.url.split('?')[0]);
    const name = url.endsWith('/') ? 'index.html' : path.basename(url);
    if (url.startsWith('/broken/') && name === 'zorvane.zip') {
      res.writeHead(404);
      res.end();
      return;
    }
    const file = path.join(dir, name);
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404);
        res.end();
        return;
      }
      const modified = stat.mtime.toUTCString();
      if (req.headers['if-modified-since'] === modified) {
        res.writeHead(304, {'Last-Modified': modified});
        res.end();
        return;
      }
      fs.readFile(file, (err2, data) => {
        sent[name] = (sent[name] || 0) + 1;
        res.writeHead(200, {'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream',
                            'Content-Length': data.length, 'Last-Modified': modified});
        res.end(data);
      });
    });
  });
  server.sent = sent;
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Headless Chromium with software GL and a private profile, driven over fds 3
// and 4, with extra command-line flags. No autoplay flag: the page gets its sound
// from the first key as for any visitor. Resolves to {send(method, params,
// sessionId), close()}.
function launch(profileDir, extra = []) {
  const args = [
    '--headless', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--remote-debugging-pipe', '--user-data-dir=' + profileDir, '--no-first-run',
    '--no-default-browser-check', '--disable-gpu-sandbox', '--mute-audio',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--window-size=800,640', ...extra, 'about:blank',
  ];
  const child = spawn(process.env.CHROMIUM || '/usr/bin/chromium', args,
                      {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
  let log = '';
  child.stderr.on('data', d => { log += d; });
  const pending = new Map();
  const listeners = [];
  let nextId = 1;
  let buffered = Buffer.alloc(0);
  child.stdio[4].on('data', chunk => {
    buffered = Buffer.concat([buffered, chunk]);
    let end;
    while ((end = buffered.indexOf(0)) >= 0) {
      const message = JSON.parse(buffered.subarray(0, end).toString());
      buffered = buffered.subarray(end + 1);
      if (message.id && pending.has(message.id)) {
        const {resolve, reject} = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method) {
        listeners.forEach(l => l(message));
      }
    }
  });
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, {resolve, reject});
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    child.stdio[3].write(JSON.stringify(message) + '\0');
  });
  const exited = new Promise(resolve => child.on('exit', resolve));
  const close = async () => {
    try {
      await Promise.race([send('Browser.close'), new Promise(r => setTimeout(r, 3000))]);
    } catch (e) {
      // already gone
    }
    const killer = setTimeout(() => child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(killer);
  };
  return {send, close, onEvent: l => listeners.push(l), log: () => log, child};
}

// One page of the browser: navigation, scripts, keys, touches, screenshots. The
// window is width x height CSS pixels; touch makes it a touch screen.
async function openPage(browser, {width = 640, height = 480, touch = false} = {}) {
  const {targetId} = await browser.send('Target.createTarget', {url: 'about:blank'});
  const {sessionId} = await browser.send('Target.attachToTarget', {targetId, flatten: true});
  const send = (method, params) => browser.send(method, params, sessionId);
  const consoleLines = [];
  browser.onEvent(m => {
    if (m.sessionId !== sessionId) return;
    if (m.method === 'Runtime.consoleAPICalled')
      consoleLines.push(m.params.args.map(a => a.value).join(' '));
    if (m.method === 'Runtime.exceptionThrown')
      consoleLines.push('exception: ' + JSON.stringify(m.params.exceptionDetails.exception &&
                                                       m.params.exceptionDetails.exception.description));
  });
  await send('Page.enable');
  await send('Runtime.enable');
  await send('Network.enable');
  const received = []; // {url, bytes}: what each finished response took over the wire
  const urls = new Map();
  browser.onEvent(m => {
    if (m.sessionId !== sessionId) return;
    if (m.method === 'Network.responseReceived') urls.set(m.params.requestId, m.params.response.url);
    if (m.method === 'Network.loadingFinished')
      received.push({url: urls.get(m.params.requestId) || '', bytes: m.params.encodedDataLength});
  });
  const setSize = (w, h, scale = 1) => send('Emulation.setDeviceMetricsOverride',
                                             {width: w, height: h, deviceScaleFactor: scale, mobile: touch});
  await setSize(width, height);
  if (touch) await send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  const page = {
    send,
    consoleLines,
    received,
    setSize,
    navigate: url => send('Page.navigate', {url}),
    // A reload as the visitor's: the browser's cache is used.
    reload: () => send('Page.reload', {ignoreCache: false}),
    // Touch points [{x, y, id}] in CSS pixels; type touchStart, touchMove or touchEnd.
    touch: (type, points) => send('Input.dispatchTouchEvent',
                                  {type, touchPoints: points.map(p => ({x: p.x, y: p.y, id: p.id}))}),
    // The value of a page expression (awaited when it is a promise).
    evaluate: async expression => {
      const r = await send('Runtime.evaluate',
                           {expression, returnByValue: true, awaitPromise: true});
      if (r.exceptionDetails) throw new Error('page: ' + JSON.stringify(r.exceptionDetails));
      return r.result.value;
    },
    // Waits until the expression is truthy; false after timeoutMs.
    waitFor: async (expression, timeoutMs) => {
      const end = Date.now() + timeoutMs;
      while (Date.now() < end) {
        try {
          if (await page.evaluate(expression)) return true;
        } catch (e) {
          // the page is between documents
        }
        await sleep(50);
      }
      return false;
    },
    // A key held for holdMs and at least a few frames, then released for a few:
    // the game only sees a key that is down when it reads the keys.
    key: async (key, holdMs = 80) => {
      await page.keyDown(key);
      await page.frames(3, holdMs);
      await page.keyUp(key);
      await page.frames(2, 0);
    },
    // Waits for n more frames and at least ms milliseconds.
    frames: async (n, ms) => {
      const start = await page.evaluate('Module.zorvane.frames');
      await sleep(ms);
      await page.waitFor('Module.zorvane.frames >= ' + (start + n), 10000);
    },
    keyDown: key => send('Input.dispatchKeyEvent', keyEvent('keyDown', key)),
    keyUp: key => send('Input.dispatchKeyEvent', keyEvent('keyUp', key)),
    // The next frame the game draws, as {width, height, rgb, state}, read by the page;
    // state is the game's mode and race clock in that frame.
    canvas: async () => {
      const p = await page.evaluate('Module.zorvane.capture()');
      return {width: p.width, height: p.height, rgb: Buffer.from(p.rgb, 'base64'), state: p.state};
    },
  };
  return page;
}

const KEYS = {
  ' ': {code: 'Space', keyCode: 32},
  'Tab': {code: 'Tab', keyCode: 9},
  'F5': {code: 'F5', keyCode: 116},
  'p': {code: 'KeyP', keyCode: 80},
  'r': {code: 'KeyR', keyCode: 82},
  'Escape': {code: 'Escape', keyCode: 27},
  'ArrowUp': {code: 'ArrowUp', keyCode: 38},
  'ArrowDown': {code: 'ArrowDown', keyCode: 40},
  'ArrowLeft': {code: 'ArrowLeft', keyCode: 37},
  'ArrowRight': {code: 'ArrowRight', keyCode: 39},
  'c': {code: 'KeyC', keyCode: 67},
  'e': {code: 'KeyE', keyCode: 69},
  'z': {code: 'KeyZ', keyCode: 90},
};

function keyEvent(type, key) {
  const k = KEYS[key];
  return {type, key, code: k.code, windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode};
}

function sleep(ms) {
  return new Promise(r => setTimeout(r, ms));
}

// 8-bit RGB or RGBA PNGs, not interlaced: what Chromium writes. Returns RGB.
function readPng(bytes) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString('latin1', pos + 4, pos + 8);
    const data = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('png: unsupported depth or interlace');
      channels = {2: 3, 6: 4}[data[9]];
      if (!channels) throw new Error('png: unsupported colour type ' + data[9]);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * channels);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let p = line[x];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p += pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
      }
      out[y * stride + x] = p & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i++)
    for (let ch = 0; ch < 3; ch++) rgb[i * 3 + ch] = out[i * channels + ch];
  return {width, height, rgb};
}

// Mean colour and brightest channel value of a rectangle [x0, x1) x [y0, y1).
function region(picture, x0, y0, x1, y1) {
  const sum = [0, 0, 0];
  let max = 0;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++)
      for (let ch = 0; ch < 3; ch++) {
        const v = picture.rgb[(y * picture.width + x) * 3 + ch];
        sum[ch] += v;
        if (v > max) max = v;
      }
  const n = (x1 - x0) * (y1 - y0);
  return {mean: sum.map(s => Math.round(s / n)), max};
}

// Root mean square difference of two same-sized pictures, over 0..255.
function rmse(a, b) {
  if (a.width !== b.width || a.height !== b.height) throw new Error('rmse: sizes differ');
  let sum = 0;
  for (let i = 0; i < a.rgb.length; i++) {
    const d = a.rgb[i] - b.rgb[i];
    sum += d * d;
  }
  return Math.sqrt(sum / a.rgb.length);
}

// A picture as binary PPM, for looking at.
function ppm(picture) {
  return Buffer.concat([Buffer.from('P6\n' + picture.width + ' ' + picture.height + '\n255\n'),
                        picture.rgb]);
}

module.exports = {ppm, serve, launch, openPage, sleep, readPng, region, rmse};

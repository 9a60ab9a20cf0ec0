// SPDX-License-Identifier: GPL-3.0-or-later
// e2e_web.js: the browser build as a player meets it, in headless Chromium: the
// intro skipped with Space, the race's countdown, driving off, the editor's Dump
// saved to the browser's storage and still there after a reload, offered as a
// download. Checked by screenshots of the canvas and by reading the page.
// Usage: node e2e_web.js BUILD_WEB_DIR SOURCE_DIR OUTPUT_DIR [--measure]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {ppm, serve, launch, openPage, sleep, readPng, region, rmse} = require('./browser.js');

const [buildDir, sourceDir, outDir] = process.argv.slice(2, 5);
const measure = process.argv.includes('--measure');
let failures = 0;

function check(label, ok, detail) {
  console.log((ok ? 'ok: ' : 'FAIL: ') + label + (detail ? ' (' + detail + ')' : ''));
  if (!ok) failures++;
}

// Each channel of the region's mean colour within [lo, hi].
function within(label, picture, box, lo, hi) {
  const r = region(picture, ...box);
  check(label, r.mean.every(c => c >= lo && c <= hi), 'mean ' + r.mean.join(' '));
}

// Some pixel of the region bright: text over a darker view.
function bright(label, picture, box) {
  const r = region(picture, ...box);
  check(label, r.max >= 200, 'brightest ' + r.max);
}

async function shot(page, name) {
  const picture = await page.canvas();
  fs.writeFileSync(path.join(outDir, name + '.ppm'), ppm(picture));
  if (process.env.E2E_VERBOSE) console.log('shot ' + name + ' at ' + new Date().toISOString());
  return picture;
}

// Holds Z and taps an arrow n times: the editor's tool chooser.
async function chooseTool(page, arrow, n) {
  await page.keyDown('z');
  await page.frames(3, 100);
  for (let i = 0; i < n; i++) {
    await page.key(arrow, 150);
    await sleep(150);
  }
  await page.keyUp('z');
  await page.frames(3, 200);
}

const FIRST_FRAME = 'window.Module && Module.zorvane && Module.zorvane.firstFrameMs > 0';
const COUNTDOWN_DIGIT = [288, 168, 352, 216]; // where "3", "2" and "1" stand

async function intro(page) {
  await page.key(' ');
  await sleep(300);
  const title = await shot(page, 'intro');
  check('the game starts with the intro', title.state.mode === MODE_INTRO);
  within('intro title screen is white', title, [20, 20, 200, 150], 235, 255);
  check('the audio runs after the first key',
        await page.evaluate('SDL.audioContext ? SDL.audioContext.state : "none"') === 'running');
  for (let i = 0; i < 4; i++) {
    await page.key(' ');
    await sleep(200);
  }
  await sleep(1000);
  return shot(page, 'intro-picture'); // the last picture, fully shown from 13 s to 16 s
}

// The game's modes, as the page reports them.
const MODE_RACE = 1, MODE_EDITOR = 2, MODE_INTRO = 3;
const STATE = 'Module.zorvane.state';

// The first frame at or after the race clock t (s); under software GL frames and
// keys can be slow, so the test follows the game's clock, not its own.
async function shotAtRaceClock(page, name, t) {
  await page.waitFor(STATE + '.mode === ' + MODE_RACE + ' && ' + STATE + '.raceClock >= ' + t, 15000);
  return shot(page, name);
}

async function race(page) {
  for (let i = 0; i < 2; i++) {
    await page.key(' ');
    await sleep(200);
  }
  check('the race starts', await page.waitFor(STATE + '.mode === ' + MODE_RACE, 10000));
  const first = await shotAtRaceClock(page, 'race', -2.9);
  within('race sky is black', first, [0, 0, 640, 120], 0, 25);
  within('race road is drawn below', first, [240, 420, 400, 480], 30, 230);
  const second = await shotAtRaceClock(page, 'race-countdown-next', -1.9);
  const clocks = first.state.raceClock.toFixed(2) + ' s, ' + second.state.raceClock.toFixed(2) + ' s';
  // "3" stands from -3 s to -2 s; the second picture shows "2" or "1".
  check('both pictures fall in the countdown, on different numbers',
        first.state.raceClock < -2 && second.state.raceClock < 0, clocks);
  bright('countdown number shown', first, COUNTDOWN_DIGIT);
  bright('next countdown number shown', second, COUNTDOWN_DIGIT);
  check('the countdown number changes',
        rmse(crop(first, COUNTDOWN_DIGIT), crop(second, COUNTDOWN_DIGIT)) > 10, clocks);
  await page.waitFor(STATE + '.raceClock >= 0', 10000); // the start signal
  const clockNow = 'JSON.stringify([performance.now(), ' + STATE + '.raceClock])';
  const [t0, c0] = JSON.parse(await page.evaluate(clockNow));
  await page.keyDown(' ');
  await sleep(measure ? 10000 : 3000);
  await page.keyUp(' ');
  // The updates follow a fixed step whatever the frames' rate: the race clock
  // keeps the page's pace, but for what a frame later than eight steps drops.
  const [t1, c1] = JSON.parse(await page.evaluate(clockNow));
  // The frames after the one whose clock was read first, to the one read last.
  const all = await page.evaluate('Module.zorvane.frameStarts.slice()');
  const starts = all.filter((t, i) => t <= t1 && (t >= t0 || all[i + 1] > t0));
  let owed = 0;
  for (let i = 1; i < starts.length; i++) owed += Math.min(starts[i] - starts[i - 1], 8 * 16);
  const pace = (c1 - c0) * 1000 / owed;
  check('the race clock keeps the pace of the frames', pace > 0.9 && pace < 1.1,
        'race clock ' + (c1 - c0).toFixed(3) + ' s over ' + ((t1 - t0) / 1000).toFixed(3) +
        ' s, ' + (owed / 1000).toFixed(3) + ' s of it within the bound');
  check('the game still runs while racing', await page.evaluate('!Module.zorvane.ended'));
  const caption = await page.evaluate('document.title');
  check('the frame rate is in the page title', /^zorvane: \d+ fps$/.test(caption), caption);
  return first;
}

function crop(picture, [x0, y0, x1, y1]) {
  const width = x1 - x0, height = y1 - y0, rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++)
    picture.rgb.copy(rgb, y * width * 3, ((y + y0) * picture.width + x0) * 3,
                     ((y + y0) * picture.width + x1) * 3);
  return {width, height, rgb};
}

async function editorDump(page) {
  await page.key('c');
  check('C opens the editor', await page.waitFor(STATE + '.mode === ' + MODE_EDITOR, 5000));
  bright('editor shows the tool name at the top', await shot(page, 'editor'), [310, 0, 360, 12]);
  await chooseTool(page, 'ArrowUp', 2);
  await page.key('c');
  const saved = await page.waitFor('Module.zorvane.saves > 0 && Module.zorvane.readFile("stg1.txt")', 5000);
  check('Dump wrote the course to the browser\'s storage', saved);
  const shipped = fs.readFileSync(path.join(sourceDir, 'data', 'stg1.txt'));
  const dumped = Buffer.from(await page.evaluate('Array.from(Module.zorvane.readFile("stg1.txt") || [])'));
  check('the dumped course is the raced one', dumped.equals(shipped), dumped.length + ' bytes');
  check('the page offers the saved course as a download',
        await page.evaluate('!document.getElementById("download").hidden && ' +
                            'document.getElementById("download").download === "stg1.txt"'));
  return shipped;
}

async function afterReload(page, shipped) {
  await page.reload();
  await sleep(500);
  check('the page starts again after a reload', await page.waitFor(FIRST_FRAME, 60000));
  const kept = Buffer.from(await page.evaluate('Array.from(Module.zorvane.readFile("stg1.txt") || [])'));
  check('the saved course is still there after a reload', kept.equals(shipped), kept.length + ' bytes');
  check('the download is offered after a reload',
        await page.evaluate('!document.getElementById("download").hidden'));
}

// Frame periods of the race (ms): mean and 99th percentile.
async function framePeriods(page) {
  const starts = await page.evaluate('Module.zorvane.frameStarts.slice(-600)');
  const periods = starts.slice(1).map((t, i) => t - starts[i]).sort((a, b) => a - b);
  const mean = periods.reduce((s, p) => s + p, 0) / periods.length;
  const p99 = periods[Math.min(periods.length - 1, Math.floor(periods.length * 0.99))];
  return {count: periods.length, mean, p99, min: periods[0]};
}

function compareWithNative(label, picture, nativeName) {
  const file = path.join(sourceDir, 'docs', nativeName);
  if (!fs.existsSync(file)) return;
  const native = readPng(fs.readFileSync(file));
  console.log('figure: ' + label + ' RMSE against native ' + nativeName + ': ' +
              rmse(picture, native).toFixed(2) + ' of 255');
}

async function main() {
  fs.mkdirSync(outDir, {recursive: true});
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-chromium-'));
  const server = await serve(buildDir);
  const browser = launch(profile);
  try {
    const page = await openPage(browser);
    const url = 'http://127.0.0.1:' + server.address().port + '/zorvane.html';
    await page.navigate(url);
    const started = await page.waitFor(FIRST_FRAME, 60000);
    check('the page draws its first frame', started, browser.log().slice(-500));
    if (!started) return;
    console.log('figure: page load to first frame ' +
                (await page.evaluate('Module.zorvane.firstFrameMs')).toFixed(0) + ' ms');
    const picture = await intro(page);
    const raceShot = await race(page);
    if (measure) {
      const f = await framePeriods(page);
      console.log('figure: frame period over ' + f.count + ' race frames: mean ' +
                  f.mean.toFixed(2) + ' ms, p99 ' + f.p99.toFixed(2) + ' ms, min ' +
                  f.min.toFixed(2) + ' ms');
      compareWithNative('intro picture', picture, 'intro-title.png');
      compareWithNative('race at the countdown', raceShot,
                        'race-countdown.png');
    }
    const shipped = await editorDump(page);
    await afterReload(page, shipped);
    const errors = page.consoleLines.filter(l => /exception|error|abort/i.test(l));
    check('the page reported no errors', errors.length === 0, errors.slice(0, 3).join(' | '));
  } finally {
    await browser.close();
    await new Promise(r => server.close(r));
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().then(() => {
  console.log(failures ? failures + ' check(s) failed' : 'all checks passed');
  process.exit(failures ? 1 : 0);
}, err => {
  console.error('e2e_web: ' + (err && err.stack || err));
  process.exit(1);
});

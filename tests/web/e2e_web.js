// SPDX-License-Identifier: GPL-3.0-or-later
// e2e_web.js: the published page as a visitor meets it, in headless Chromium: the
// start screen and its key legend, the link preview, the sound from the first
// key and the music fetched only then, the intro skipped with Space, the race's
// countdown, driving off, Escape and a lost focus pausing (and said to a screen
// reader), the list of courses by Tab and by the page's button, the picture
// filling the window at 4:3, the editor's Dump saved to the browser's storage
// and still there after a reload (the archive from the cache), F5 left to the
// browser once the game has ended; then touch controls on phone-sized touch
// screens (a swipe scrolls the start screen, the buttons beside the picture),
// races sent by link and file and one exported, a sent race raced to its finish
// from a link and from a chosen file, a page without WebGL and one whose
// archive is missing.
// Checked by screenshots of the canvas and by reading the page.
// Usage: node e2e_web.js SITE_DIR SOURCE_DIR OUTPUT_DIR [--measure]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {ppm, serve, launch, openPage, sleep, readPng, region, rmse} = require('./browser.js');

const [siteDir, sourceDir, outDir] = process.argv.slice(2, 5);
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

// Holds Z and taps an arrow n times: the editor's tool chooser. The chooser
// follows the smoothed pitch, which needs some updates to rise and fall: the test
// counts frames, not milliseconds, so that a slow machine does not lose a tap.
async function chooseTool(page, arrow, n) {
  await page.keyDown('z');
  await page.frames(3, 100);
  for (let i = 0; i < n; i++) {
    await page.keyDown(arrow);
    await page.frames(8, 150);
    await page.keyUp(arrow);
    await page.frames(8, 150);
  }
  await page.keyUp('z');
  await page.frames(3, 200);
}

const FIRST_FRAME = 'window.Module && Module.zorvane && Module.zorvane.firstFrameMs > 0';
const COUNTDOWN_DIGIT = [288, 168, 352, 216]; // where "3", "2" and "1" stand

// Space through the intro's screens to the race; returns the last picture, fully
// shown from 13 s to 16 s. The intro also moves on by itself, which under load can
// be as fast as the keys: the test follows the game's mode, not a count of keys.
async function intro(page, title) {
  check('the game starts with the intro', title.state.mode === MODE_INTRO);
  check('the title is taken while it stands fully shown',
        title.state.introClock >= 1 && title.state.introClock <= 4,
        'intro clock ' + title.state.introClock.toFixed(2) + ' s');
  within('intro title screen is white', title, [20, 20, 200, 150], 235, 255);
  check('the audio runs after the first key',
        await page.evaluate('SDL.audioContext ? SDL.audioContext.state : "none"') === 'running');
  let last = title;
  for (let i = 0; i < 4; i++) {
    await page.key(' ');
    await sleep(200);
  }
  await sleep(1000);
  for (let i = 0; i < 10; i++) {
    const picture = await page.canvas();
    if (picture.state.mode !== MODE_INTRO) break;
    fs.writeFileSync(path.join(outDir, 'intro-picture.ppm'), ppm(picture));
    last = picture;
    await page.key(' ');
    await sleep(200);
  }
  return last;
}

// The game's modes, as the page reports them.
const MODE_RACE = 1, MODE_EDITOR = 2, MODE_INTRO = 3;
const STATE = 'Module.zorvane.state';

// The first frames at or after the race clocks ts (s), named names; taken by the
// page itself, frame by frame, so that a slow machine's round trips to the test
// cannot let the moments pass.
async function shotsAtRaceClock(page, names, ts) {
  await page.waitFor(STATE + '.mode === ' + MODE_RACE, 15000);
  const pictures = await page.evaluate('(async ts => { const z = Module.zorvane, out = []; ' +
      'for (const t of ts) { while (z.state.raceClock < t) await z.nextFrame(); ' +
      'out.push(await z.captureRaw()); } return out.map(z.encode); })(' + JSON.stringify(ts) + ')');
  return pictures.map((p, i) => {
    const picture = {width: p.width, height: p.height, rgb: Buffer.from(p.rgb, 'base64'), state: p.state};
    fs.writeFileSync(path.join(outDir, names[i] + '.ppm'), ppm(picture));
    return picture;
  });
}

async function race(page) {
  check('the race starts', await page.waitFor(STATE + '.mode === ' + MODE_RACE, 10000));
  // The race may be well under way by now on a slow machine: R starts it again
  // from its countdown.
  await page.key('r');
  await page.waitFor(STATE + '.raceClock < -3', 5000);
  const [first, second] = await shotsAtRaceClock(page, ['race', 'race-countdown-next'], [-2.9, -1.9]);
  within('race sky is black', first, [0, 0, 640, 120], 0, 25);
  within('race road is drawn below', first, [240, 420, 400, 480], 30, 230);
  const clocks = first.state.raceClock.toFixed(2) + ' s, ' + second.state.raceClock.toFixed(2) + ' s';
  // "3" stands from -3 s to -2 s; the second picture shows "2" or "1".
  check('the first picture falls on "3"', first.state.raceClock < -2, clocks);
  bright('countdown number shown', first, COUNTDOWN_DIGIT);
  if (second.state.raceClock >= 0) {
    // A machine so busy that no frame fell in the rest of the countdown cannot
    // show the next number: said, not judged.
    console.log('not judged: the next countdown number (no frame drawn between ' + clocks + ')');
  } else {
    bright('next countdown number shown', second, COUNTDOWN_DIGIT);
    check('the countdown number changes',
          rmse(crop(first, COUNTDOWN_DIGIT), crop(second, COUNTDOWN_DIGIT)) > 10, clocks);
  }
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
  const caption = await page.evaluate('Module.zorvane.caption');
  check('the game reports its frame rate', /^zorvane: \d+ fps$/.test(caption), caption);
  check('the tab keeps the page\'s title', await page.evaluate('document.title') === 'Zorvane');
  return first;
}

function crop(picture, [x0, y0, x1, y1]) {
  const width = x1 - x0, height = y1 - y0, rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++)
    picture.rgb.copy(rgb, y * width * 3, ((y + y0) * picture.width + x0) * 3,
                     ((y + y0) * picture.width + x1) * 3);
  return {width, height, rgb};
}

// The bytes of the course the player saved last, as an array.
const SAVED_COURSE = 'Array.from(Module.zorvane.readPath(Module.zorvane.newestCourse()) || [])';

async function editorDump(page) {
  await page.key('c');
  check('C opens the editor', await page.waitFor(STATE + '.mode === ' + MODE_EDITOR, 5000));
  bright('editor shows the tool name at the top', await shot(page, 'editor'), [310, 0, 360, 12]);
  await chooseTool(page, 'ArrowUp', 2);
  await page.key('c');
  const saved = await page.waitFor('Module.zorvane.saves > 0 && Module.zorvane.newestCourse()', 5000);
  check('Dump wrote the course to the browser\'s storage', saved);
  const shipped = fs.readFileSync(path.join(sourceDir, 'data', 'stg1.txt'));
  const dumped = Buffer.from(await page.evaluate(SAVED_COURSE));
  check('the dumped course is the raced one', dumped.equals(shipped), dumped.length + ' bytes');
  const offered = await page.evaluate('document.getElementById("download").hidden ? "" : ' +
                                      'document.getElementById("download").download');
  check('the page offers the saved course as a download',
        offered === await page.evaluate('Module.zorvane.newestCourse().split("/").pop()'), offered);
  return shipped;
}

async function afterReload(page, server, shipped) {
  await page.reload();
  await sleep(500);
  check('the start screen shows again after a reload', await page.waitFor(READY, 60000));
  await page.key(' ');
  check('the page starts again after a reload', await page.waitFor(FIRST_FRAME, 60000));
  const kept = Buffer.from(await page.evaluate(SAVED_COURSE));
  check('the saved course is still there after a reload', kept.equals(shipped), kept.length + ' bytes');
  check('the download is offered after a reload',
        await page.evaluate('!document.getElementById("download").hidden'));
  check('the archive is downloaded once, then taken from the browser\'s cache',
        server.sent['zorvane.zip'] === 1, 'sent ' + server.sent['zorvane.zip'] + ' time(s)');
}

const READY = '!document.getElementById("press").hidden';
const BODY_HAS = c => 'document.body.classList.contains("' + c + '")';

// The start screen before any key: title, favicon, description, the legend from
// the game's own key table (the README's, bar Escape, which pauses here), and no
// sound yet.
async function startScreen(page, server) {
  check('the start screen asks for a key', await page.waitFor(READY, 60000));
  const press = await page.evaluate('document.getElementById("press").textContent');
  check('it says how to start', press === 'Press a key or tap to play', press);
  check('the tab\'s title is the game\'s name', await page.evaluate('document.title') === 'Zorvane');
  check('the page has a description and a preview picture',
        await page.evaluate('!!document.querySelector("meta[name=description]").content && ' +
                            '!!document.querySelector("meta[property=\'og:image\']")'));
  const preview = await page.evaluate('["og:url", "og:image"].map(p => document.querySelector(' +
                                      '"meta[property=\'" + p + "\']").content)');
  check('the link preview\'s addresses are absolute, the picture beside the page',
        /^https?:\/\/[^/]+\/(.*\/)?$/.test(preview[0]) && preview[1] === preview[0] + 'preview.png',
        preview.join(' '));
  check('the music is not fetched before the start', !server.sent['music.ogg']);
  check('the favicon is served', server.sent['favicon.png'] >= 1 ||
        await page.evaluate('fetch("favicon.png").then(r => r.ok)'));
  const legend = await page.evaluate(
      'Array.from(document.querySelectorAll("#legend tr")).slice(1).map(r => ' +
      'Array.from(r.cells).map(c => c.textContent))');
  const readme = readmeKeyTable();
  check('the legend has the key table\'s rows', legend.length === readme.length,
        legend.length + ' rows, the README ' + readme.length);
  readme.forEach((want, i) => {
    const got = legend[i] || [];
    const same = want[0] === 'Escape' ? got.join('|') === 'Escape||pause and resume|'
                                      : got.join('|') === want.join('|');
    check('legend row ' + want[0], same, got.join(' | '));
  });
  check('no sound before the first key', await page.evaluate(
      'typeof SDL == "undefined" || !SDL.audioContext || SDL.audioContext.state !== "running"'));
  await page.keyDown(' ');
  await page.keyUp(' ');
  const started = await page.waitFor(FIRST_FRAME, 60000);
  check('the first key starts the game', started);
  if (!started) return null;
  check('the music is fetched after the start and handed to the game',
        await page.waitFor('Module.zorvane.musicMs > 0', 30000) && server.sent['music.ogg'] === 1);
  // The title stands fully shown from 1 s to 4 s of the intro's clock, which a
  // frame advances by an eighth of a second at most: the page takes the frame
  // after the first one past 1 s, however slowly the frames come.
  const p = await page.evaluate('(async () => { const z = Module.zorvane; ' +
      'while (!(z.state.introClock >= 1)) await z.nextFrame(); ' +
      'return z.encode(await z.captureRaw()); })()');
  const title = {width: p.width, height: p.height, rgb: Buffer.from(p.rgb, 'base64'), state: p.state};
  fs.writeFileSync(path.join(outDir, 'intro.ppm'), ppm(title));
  return title;
}

// The README's key table as rows of four cells.
function readmeKeyTable() {
  const lines = fs.readFileSync(path.join(sourceDir, 'README.md'), 'utf8').split('\n');
  const rows = [];
  for (let i = lines.indexOf('### Keys') + 1; i < lines.length; i++) {
    if (!lines[i].startsWith('|')) {
      if (rows.length) break;
      continue;
    }
    rows.push(lines[i].split('|').slice(1, -1).map(c => c.trim()));
  }
  return rows.slice(2); // the header and its rule
}

// Escape and a lost focus pause the race; the page's buttons can then be reached
// with Tab; P resumes.
async function pausing(page) {
  await page.key('Escape');
  check('Escape pauses the race', await page.waitFor(STATE + '.paused', 5000));
  check('Escape does not end the game', await page.evaluate('!Module.zorvane.ended'));
  const paused = await shot(page, 'paused');
  bright('the pause says how to go on', paused, [160, 262, 480, 290]);
  await page.key('Escape');
  check('Escape again resumes', await page.waitFor('!' + STATE + '.paused', 5000));
  const moving = await page.evaluate(STATE + '.raceClock');
  await page.evaluate('window.dispatchEvent(new Event("blur"))');
  check('the window losing the focus pauses', await page.waitFor(STATE + '.paused', 5000));
  const clock = await page.evaluate(STATE + '.raceClock');
  await page.frames(20, 500);
  check('the race clock stands still while paused',
        await page.evaluate(STATE + '.raceClock') === clock, moving + ' s, then ' + clock + ' s');
  await page.key('Tab');
  const focused = await page.evaluate('document.activeElement && document.activeElement.id');
  check('Tab reaches the page\'s buttons once paused',
        ['courses', 'fullscreen', 'open', 'download', 'forget'].includes(focused), 'focus on ' + focused);
  check('a screen reader hears the pause', await page.evaluate(
      'document.getElementById("spoken").textContent') === 'Paused');
  await page.evaluate('document.getElementById("canvas").focus()');
  await page.key('p');
  check('P resumes', await page.waitFor('!' + STATE + '.paused', 5000));
}

// Tab opens and closes the list of courses while the game has the keys, and the
// page's Courses button opens it once paused: the race stands still under it.
async function courseList(page) {
  const still = async () => {
    const clock = await page.evaluate(STATE + '.raceClock');
    await page.frames(10, 300);
    return (await page.evaluate(STATE + '.raceClock')) === clock;
  };
  check('the race runs before Tab', !(await still()));
  await page.key('Tab');
  check('Tab opens the list of courses, the race standing still under it', await still());
  check('Tab stays with the game while it has the keys', await page.evaluate(
      'document.activeElement === document.getElementById("canvas")'));
  await page.key('Tab');
  check('Tab again closes the list', !(await still()));
  await page.key('Escape');
  await page.waitFor(STATE + '.paused', 5000);
  check('once paused the page offers the list as a button', await page.evaluate(
      '!document.getElementById("courses").hidden && ' +
      'getComputedStyle(document.getElementById("bar")).display !== "none"'));
  await page.evaluate('document.getElementById("courses").click()');
  await page.key('p');
  check('the race goes on after P', await page.waitFor('!' + STATE + '.paused', 5000));
  check('the Courses button opened the list', await still());
  await page.key('Tab');
  check('Tab closes the list the button opened', !(await still()));
}

// What a screen reader hears as the game's state changes: the pause, each lap
// and the finish, once each.
async function spoken(page) {
  const cases = [
    [{paused: false}, {paused: true}, 'Paused'],
    [{paused: true}, {paused: false}, 'Going on'],
    [{mode: MODE_RACE, lap: 1, laps: 3}, {mode: MODE_RACE, lap: 2, laps: 3}, 'Lap 2 of 3'],
    [{mode: MODE_RACE, lap: 2, laps: 3}, {mode: MODE_RACE, lap: 3, laps: 3}, 'Final lap'],
    [{mode: MODE_RACE, lap: 3, laps: 3}, {mode: MODE_RACE, lap: 3, laps: 3}, ''],
    [{mode: MODE_RACE, lap: 0, laps: 3}, {mode: MODE_RACE, lap: 1, laps: 3}, ''],
    [{lap: 3, laps: 3, finishTime: 0}, {lap: 4, laps: 3, finishTime: 68.3255}, 'Finished in 1\'08"325'],
    [{finishTime: 68.325}, {finishTime: 68.325}, ''],
  ];
  for (const [before, now, want] of cases) {
    const got = await page.evaluate('page.spokenText(' + JSON.stringify(before) + ', ' +
                                    JSON.stringify(now) + ')');
    check('spoken: ' + JSON.stringify(now) + ' after ' + JSON.stringify(before), got === want,
          JSON.stringify(got));
  }
  check('spoken: the region is a polite live region', await page.evaluate(
      'document.getElementById("spoken").getAttribute("aria-live") === "polite"'));
}

// The canvas fills the window, its backing store the window times the density
// (at most 2); the game draws a 4:3 picture in the middle with black bars.
async function filling(page) {
  const cases = [
    {w: 1280, h: 720, scale: 1, picture: [160, 0, 960, 720]},
    {w: 800, h: 600, scale: 1, picture: [0, 0, 800, 600]},
    {w: 800, h: 600, scale: 3, picture: [0, 0, 1600, 1200]},
  ];
  for (const c of cases) {
    await page.setSize(c.w, c.h, c.scale);
    const label = c.w + 'x' + c.h + ' at ' + c.scale + 'x';
    const bw = c.picture[2] + 2 * c.picture[0], bh = c.picture[3] + 2 * c.picture[1];
    const resized = await page.waitFor('canvas.width === ' + bw + ' && canvas.height === ' + bh, 10000);
    const box = await page.evaluate('(r => [r.width, r.height])(canvas.getBoundingClientRect())');
    check('the canvas fills ' + label, resized && box[0] === c.w && box[1] === c.h,
          'canvas ' + box.join('x') + ' CSS px, ' + await page.evaluate('canvas.width + "x" + canvas.height'));
    await page.frames(3, 100);
    const p = await shot(page, 'fill-' + c.w + 'x' + c.h + '-' + c.scale);
    const [x, y, w, h] = c.picture;
    if (x > 0) {
      within('black bar left at ' + label, p, [0, 0, x - 2, bh], 0, 2);
      within('black bar right at ' + label, p, [x + w + 2, 0, bw, bh], 0, 2);
    }
    // The editor's top-down view: the course's roads light the picture's middle.
    const middle = region(p, x + w / 4, y + h / 4, x + 3 * w / 4, y + 3 * h / 4);
    check('the picture is drawn at 4:3 in the middle at ' + label, middle.max > 60,
          'brightest ' + middle.max);
  }
  await page.setSize(640, 480, 1);
  await page.waitFor('canvas.width === 640 && canvas.height === 480', 10000);
}

// Ends the game as closing the page does, then F5 must reach the browser.
async function afterTheEnd(page) {
  await page.evaluate('SDL.events.push({type: "unload"})');
  check('the game ends', await page.waitFor('Module.zorvane.ended', 5000));
  check('the page says so and offers to play again',
        await page.evaluate('!document.getElementById("ended").hidden'));
  // Read once the event has been through every listener; a reload clears it.
  await page.evaluate('window.f5 = null; window.addEventListener("keydown", e => { ' +
                      'if (e.key === "F5") setTimeout(() => { window.f5 = e.defaultPrevented; }); }, true)');
  await page.keyDown('F5');
  await page.keyUp('F5').catch(() => {});
  const left = await page.waitFor('window.f5 === false || window.f5 === undefined', 5000);
  check('F5 is the browser\'s once the game has ended', left);
}

// The emulation's key state of an SDL key code (Space 32, Left 1104).
const KEY_DOWN = code => 'HEAP8[SDL.keyboardState + ' + code + ']';

// A phone held sideways: touch controls drive the machine, two thumbs at once.
async function touching(browser, url) {
  const page = await openPage(browser, {width: 844, height: 390, touch: true});
  await page.navigate(url);
  check('touch: the start screen asks for a tap', await page.waitFor(READY, 60000));
  // A swipe up the start screen scrolls its key table; only a tap starts. Headless
  // Chromium pans nothing under a synthetic finger: the screen is seen to scroll
  // (by the wheel) and to leave panning to the browser, and the swipe's touches
  // are seen not to start the game.
  check('touch: the start screen is taller than the window and a finger may pan it',
        await page.evaluate('(e => e.scrollHeight > innerHeight && ' +
                            '/auto|pan-y|manipulation/.test(getComputedStyle(e).touchAction))' +
                            '(document.getElementById("start"))'));
  // The wheel goes where the start screen itself is under the pointer, not the
  // page's bar over its foot.
  const wheelY = await page.evaluate(
      '(s => { for (let y = 60; y < innerHeight; y += 10) {' +
      ' const e = document.elementFromPoint(422, y); if (e && s.contains(e)) return y; }' +
      ' return 300; })(document.getElementById("start"))');
  await page.send('Input.synthesizeScrollGesture', {x: 422, y: wheelY, yDistance: -200,
                                                    gestureSourceType: 'mouse', speed: 800});
  check('touch: the key table scrolls',
        await page.waitFor('document.getElementById("start").scrollTop > 0', 5000));
  await page.touch('touchStart', [{x: 422, y: 320, id: 1}]);
  for (let y = 300; y >= 60; y -= 30) {
    await page.touch('touchMove', [{x: 422, y, id: 1}]);
    await sleep(16);
  }
  await page.touch('touchEnd', []);
  await sleep(500);
  check('touch: a swipe does not start the game', await page.evaluate('!page.started'));
  await page.touch('touchStart', [{x: 422, y: 200, id: 1}]);
  await page.touch('touchEnd', []);
  check('touch: a tap starts the game', await page.waitFor(FIRST_FRAME, 60000));
  check('touch: the sound runs after the tap', await page.waitFor(
      'SDL.audioContext && SDL.audioContext.state === "running"', 5000));
  const buttons = await page.evaluate(
      'Array.from(document.querySelectorAll("#touch button")).map(b => { ' +
      'const r = b.getBoundingClientRect(); return {key: b.dataset.key, x: r.x + r.width / 2, ' +
      'y: r.y + r.height / 2, w: r.width, h: r.height}; })');
  const small = buttons.filter(b => b.w < 48 || b.h < 48);
  check('touch: every control is at least 48 CSS px', buttons.length >= 8 && small.length === 0,
        buttons.length + ' controls, ' + small.length + ' smaller');
  check('touch: buttons for E, R and the list', ['69', '82', '9'].every(
      k => buttons.some(b => b.key === k)), buttons.map(b => b.key).join(' '));
  for (const [w, h] of [[667, 375], [844, 390]]) {
    await page.setSize(w, h);
    await page.frames(2, 200);
    const side = (w - h * 4 / 3) / 2;
    const over = await page.evaluate('Array.from(document.querySelectorAll("#touch button"))' +
        '.map(b => b.getBoundingClientRect()).filter(r => r.right > ' + side + ' && r.left < ' +
        (w - side) + ' || r.width < 48 || r.bottom > ' + h + ' || r.top < 0).length');
    check('touch: at ' + w + 'x' + h + ' every button sits beside the picture, whole', over === 0,
          over + ' over the picture, too small or cut');
  }
  const go = buttons.find(b => b.key === '32'), left = buttons.find(b => b.key === '37');
  const tap = async b => {
    await page.touch('touchStart', [{x: b.x, y: b.y, id: 2}]);
    await page.frames(3, 100);
    await page.touch('touchEnd', []);
    await page.frames(2, 100);
  };
  // Through the intro's screens to the race, as Space does.
  for (let i = 0; i < 8 && !(await page.evaluate(STATE + '.mode === ' + MODE_RACE)); i++) {
    await tap(go);
    await sleep(300);
  }
  check('touch: Go goes through the intro to the race',
        await page.waitFor(STATE + '.mode === ' + MODE_RACE, 10000));
  await page.waitFor(STATE + '.raceClock >= 0', 15000);
  await page.touch('touchStart', [{x: go.x, y: go.y, id: 3}, {x: left.x, y: left.y, id: 4}]);
  const both = await page.waitFor(KEY_DOWN(32) + ' && ' + KEY_DOWN(1104), 3000);
  check('touch: two thumbs hold accelerate and steer at once', both);
  const moved = await page.waitFor(STATE + '.speed > 0.05', 10000);
  check('touch: holding Go drives the machine', moved,
        'speed ' + (await page.evaluate(STATE + '.speed')).toFixed(2));
  await page.touch('touchEnd', []);
  check('touch: lifting the thumbs lets go of both keys',
        await page.waitFor('!' + KEY_DOWN(32) + ' && !' + KEY_DOWN(1104), 3000));
  const button = key => page.evaluate('(() => { const r = document.querySelector(' +
      '"#touch button[data-key=\'' + key + '\']").getBoundingClientRect(); ' +
      'return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()');
  await tap(await button(82));
  check('touch: R starts the race again', await page.waitFor(STATE + '.raceClock < -1', 5000));
  await page.waitFor(STATE + '.raceClock >= 0', 15000);
  await tap(await button(9));
  const clock = await page.evaluate(STATE + '.raceClock');
  await page.frames(10, 300);
  check('touch: List opens the list of courses, the race standing still',
        await page.evaluate(STATE + '.raceClock') === clock);
  await tap(await button(9));
  await page.setSize(390, 844);
  check('touch: held upright, the page asks to turn the phone',
        await page.waitFor('getComputedStyle(document.getElementById("portrait")).display !== "none"', 5000));
  check('touch: turning the phone upright pauses the race', await page.waitFor(STATE + '.paused', 5000));
}

// Pages that cannot play say why.
async function failing(url, brokenUrl, server) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-chromium-'));
  const browser = launch(profile, ['--disable-webgl', '--disable-3d-apis']);
  try {
    const page = await openPage(browser);
    await page.navigate(url);
    const said = await page.waitFor('!document.getElementById("message").hidden', 90000);
    const text = said ? await page.evaluate('document.getElementById("message").textContent') : '';
    check('without WebGL the page says so', /WebGL/.test(text), text);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true, maxRetries: 5});
  }
  const profile2 = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-chromium-'));
  const browser2 = launch(profile2);
  try {
    const page = await openPage(browser2);
    await page.navigate(brokenUrl);
    const said = await page.waitFor('!document.getElementById("message").hidden', 90000);
    const text = said ? await page.evaluate('document.getElementById("message").textContent') : '';
    check('a failed download of the archive is reported', /could not be downloaded/.test(text), text);
  } finally {
    await browser2.close();
    fs.rmSync(profile2, {recursive: true, force: true, maxRetries: 5});
  }
}

// ---- Races sent by link and file, and one sent from the page ----------------------

// The ring course of tests/e2e_web.sh: its radius and the driver's aim ahead,
// world units.
const RING_RADIUS = 60, RING_LEAD = 25;

// A file of the player's put in the game's data folder, as a save would have.
async function plant(page, file) {
  await page.evaluate('FS.writeFile(Module.zorvane.dataDir + "/' + path.basename(file) +
                      '", new Uint8Array(' + JSON.stringify(Array.from(fs.readFileSync(file))) + '))');
}

// A race file chosen with the page's "Open a race file" (an absolute path).
async function chooseRaceFile(page, file) {
  const input = await page.send('Runtime.evaluate',
                                {expression: 'document.getElementById("race-file")'});
  await page.send('DOM.setFileInputFiles', {files: [file], objectId: input.result.objectId});
}

const b64url = bytes => bytes.toString('base64').replace(/\+/g, '-').replace(/\//g, '_')
                                 .replace(/=+$/, '');
const NOTE = 'document.querySelector("#race-note span").textContent';
const NOTE_SHOWN = '!document.getElementById("race-note").hidden';

// A page opened with a link that carries a race exported natively starts
// straight into that race, its ghost and its time to beat there; a damaged link
// that follows is refused with its reason, the race going on as it was; a race
// file chosen on the page is taken as the link is, and one too large dropped on
// it refused. E then offers the player's
// own best (a native race's records, planted) as a download and a link, and the
// native game finds that the downloaded file replays to its time.
async function sentRaces(url) {
  const seedPath = path.resolve(sourceDir, 'fuzz', 'inputs', 'fuzz_share', 'stg1-three-laps.zvrace');
  const seed = fs.readFileSync(seedPath);
  const link = 'race=' + b64url(seed);
  console.log('figure: the three-lap race file ' + seed.length + ' bytes, its link ' +
              link.length + ' characters after the "#"');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-chromium-'));
  const browser = launch(profile);
  try {
    const page = await openPage(browser);
    await page.navigate(url + '#' + link);
    check('sent: the start screen asks for a key', await page.waitFor(READY, 60000));
    check('sent: the start screen says a race was sent', /race sent to you/.test(
        await page.evaluate('document.getElementById("course-note").textContent')));
    const records = process.env.ZORVANE_WEB_RECORDS;
    if (records) await plant(page, records);
    await page.key(' ');
    check('sent: the game answers the link', await page.waitFor('Module.zorvane.imports > 0', 60000));
    const taken = await page.evaluate('Module.zorvane.lastImport');
    check('sent: the link\'s race is taken', taken && taken.taken, taken && taken.text);
    console.log('figure: the link\'s import (read, replayed, checked) in the browser ' +
                (taken ? taken.ms.toFixed(0) : '?') + ' ms from hand-over to answer');
    check('sent: the page says whose race it is and its time to beat',
          await page.waitFor(NOTE_SHOWN, 5000) && /to beat/.test(await page.evaluate(NOTE)),
          await page.evaluate(NOTE));
    check('sent: the game starts straight into the race, against the sent ghost',
          await page.evaluate(STATE + '.mode === ' + MODE_RACE + ' && ' + STATE + '.sentGhost'));
    const [p] = await shotsAtRaceClock(page, ['sent-race'], [-2.5]);
    // "To beat 1'..." in the sent ghost's warm colour at the top left.
    const toBeat = region(p, 16, 56, 220, 72);
    check('sent: its time to beat is shown', toBeat.max >= 150 && toBeat.mean[0] > toBeat.mean[2],
          'mean ' + toBeat.mean.join(' ') + ', brightest ' + toBeat.max);

    await page.evaluate('location.hash = "#' + link.slice(0, link.length >> 1) + '"');
    check('sent: a damaged link is answered', await page.waitFor('Module.zorvane.imports > 1', 10000));
    const refused = await page.evaluate(NOTE);
    check('sent: a damaged link is refused with its reason on the page',
          refused === 'The race is refused: this race is cut short.', refused);
    check('sent: the race goes on against the ghost it had',
          await page.evaluate(STATE + '.mode === ' + MODE_RACE + ' && ' + STATE + '.sentGhost'));
    check('sent: the reason is on the console too',
          page.consoleLines.some(l => /the link: this race is cut short/.test(l)));

    await chooseRaceFile(page, seedPath);
    check('sent: a race file chosen on the page is answered',
          await page.waitFor('Module.zorvane.imports > 2', 10000));
    const chosen = await page.evaluate('Module.zorvane.lastImport');
    check('sent: it is taken as the link was',
          chosen.taken && await page.evaluate(STATE + '.sentGhost'), chosen.text);

    // Dropped on the page, a file larger than any race file: the page hands the
    // game no more than a byte past the bound, and the game says why it refuses.
    await page.evaluate('(() => { const t = new DataTransfer(); t.items.add(new File(' +
        '[new Uint8Array(Module._shell_web_race_max_bytes() + 4096)], "huge.zvrace")); ' +
        'document.dispatchEvent(new DragEvent("drop", {dataTransfer: t, cancelable: true})); })()');
    check('sent: a file dropped on the page is answered',
          await page.waitFor('Module.zorvane.imports > 3', 10000));
    const huge = await page.evaluate(NOTE);
    check('sent: one larger than a race file is refused as too large',
          huge === 'The race is refused: this race file is too large.', huge);
    check('sent: the page hands over a byte past the bound at most', await page.evaluate(
        'FS.stat("/home/web_user/sent/huge.zvrace").size === Module._shell_web_race_max_bytes() + 1'));

    if (!records) {
      console.log('not judged: an export from the page (no native records to plant)');
      return;
    }
    await page.waitFor(STATE + '.mode === ' + MODE_RACE, 10000);
    await page.key('e');
    check('sent: E offers the race to send', await page.waitFor('!document.getElementById("sent").hidden', 10000));
    const offer = await page.evaluate('(async () => { const a = document.getElementById("race-download"); ' +
        'const b = new Uint8Array(await (await fetch(a.href)).arrayBuffer()); ' +
        'return {name: a.download, bytes: Array.from(b), link: document.getElementById("race-link").value, ' +
        'size: document.getElementById("link-size").textContent}; })()');
    const bytes = Buffer.from(offer.bytes);
    check('sent: the download is named by its course and time',
          /^[^/]+ \d+'\d\d''\d{3}\.zvrace$/.test(offer.name), offer.name);
    check('sent: the link to copy carries the same race',
          offer.link === url + '#race=' + b64url(bytes), offer.link.slice(0, 60) + '...');
    console.log('figure: a race exported in the browser: download ' + bytes.length + ' bytes, ' +
                'link ' + offer.link.length + ' characters (' + offer.size + ')');
    const file = path.join(outDir, 'browser-export.zvrace');
    fs.writeFileSync(file, bytes);
    const native = process.env.ZORVANE_NATIVE;
    if (!native) return;
    // Refused by the other build is refused: a race must replay to its times in
    // every build.
    const r = require('child_process').spawnSync(native, ['--verify', file], {encoding: 'utf8'});
    const said = (r.stdout + r.stderr).trim();
    check('sent: the native game replays the browser\'s export to its times',
          r.status === 0 && /the same times/.test(r.stdout), said);
    console.log('figure: the browser\'s export replayed natively: ' + said);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true, maxRetries: 5});
  }
}

// Drives the race in the page until its finish, from the page itself frame by
// frame: Space from just before the start signal, the arrows steering at the
// centre line a little ahead on a ring course round the origin of radius r
// (its points in the direction of rising atan2(z, x)). Resolves to the state at
// the end, with the fewest ghosts shown on the way; stalled when no frame came
// for ten seconds (a game stopped by an error draws no more).
const DRIVE_RING = '(async (r, lead) => { const z = Module.zorvane, s = z.state; ' +
    'const key = (code, down) => SDL.events.push({type: down ? "keydown" : "keyup", ' +
    'keyCode: code, location: 0}); ' +
    'let go = false, left = false, right = false, sent = true, own = true, stalled = false; ' +
    'const end = performance.now() + 180000; ' +
    'while (s.mode === ' + MODE_RACE + ' && s.lap <= 3 && !z.ended && !stalled && ' +
    '       performance.now() < end) { ' +
    '  if (!go && s.raceClock > -0.5) key(32, go = true); ' +
    '  if (s.raceClock >= 0) { sent = sent && s.sentGhost; own = own && s.ownGhost; } ' +
    '  const a = Math.atan2(s.z, s.x) + lead / r; ' +
    '  let e = Math.atan2(s.x - r * Math.cos(a), s.z - r * Math.sin(a)) - s.yaw; ' +
    '  e -= 2 * Math.PI * Math.round(e / (2 * Math.PI)); ' +
    '  if ((e > 0.02) !== left) key(37, left = !left); ' +
    '  if ((e < -0.02) !== right) key(39, right = !right); ' +
    '  const frames = z.frames; ' +
    '  await Promise.race([z.nextFrame(), new Promise(r => setTimeout(r, 10000))]); ' +
    '  stalled = z.frames === frames; } ' +
    'key(32, false); key(37, false); key(39, false); ' +
    'return {lap: s.lap, clock: s.raceClock, mode: s.mode, sent, own, stalled, ended: !!z.ended}; })';

// A race sent as a link, then the same race chosen as a file, each raced in the
// page from its countdown past the start signal to its finish, against both the
// sent ghost and the player's own: a ring course and its two races made
// natively (tests/e2e_web.sh), the player's records planted before the game
// starts.
async function sentRacesRaced(url) {
  const sentPath = process.env.ZORVANE_WEB_RING_RACE;
  const records = process.env.ZORVANE_WEB_RING_RECORDS;
  if (!sentPath || !records) {
    check('raced: the ring course\'s races were made natively', false,
          'race file ' + sentPath + ', records ' + records);
    return;
  }
  const bytes = fs.readFileSync(sentPath);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-chromium-'));
  const browser = launch(profile);
  try {
    const page = await openPage(browser);
    await page.navigate(url + '#race=' + b64url(bytes));
    check('raced: the start screen asks for a key', await page.waitFor(READY, 60000));
    await plant(page, records);
    await page.key(' ');
    check('raced: the link\'s race is answered', await page.waitFor('Module.zorvane.imports > 0', 60000));
    const taken = await page.evaluate('Module.zorvane.lastImport');
    check('raced: the link\'s race is taken', taken && taken.taken, taken && taken.text);
    await raceToFinish(page, 'the link');

    await chooseRaceFile(page, path.resolve(sentPath));
    check('raced: the chosen file is answered', await page.waitFor('Module.zorvane.imports > 1', 20000));
    const chosen = await page.evaluate('Module.zorvane.lastImport');
    check('raced: the chosen file is taken', chosen && chosen.taken, chosen && chosen.text);
    await raceToFinish(page, 'the chosen file');
    const errors = page.consoleLines.filter(l => /exception|error|abort|uncaught/i.test(l));
    check('raced: the page reported no errors', errors.length === 0, errors.slice(0, 3).join(' | '));
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true, maxRetries: 5});
  }
}

// From the countdown (R) to the finish, driven by the page; the game still
// running and the picture drawn at the end.
async function raceToFinish(page, from) {
  check('raced: ' + from + ' starts a race against the sent ghost',
        await page.waitFor(STATE + '.mode === ' + MODE_RACE + ' && ' + STATE + '.sentGhost', 20000));
  await page.key('r');
  check('raced: ' + from + ': R starts it from its countdown',
        await page.waitFor(STATE + '.raceClock < -3', 10000));
  const end = await page.evaluate(DRIVE_RING + '(' + RING_RADIUS + ', ' + RING_LEAD + ')');
  check('raced: ' + from + ': the race runs past the start signal to its finish',
        end.lap === 4 && end.mode === MODE_RACE && !end.ended && !end.stalled,
        'lap ' + end.lap + ' at ' + end.clock.toFixed(2) + ' s, mode ' + end.mode +
        (end.stalled ? ', no frame drawn since' : ''));
  check('raced: ' + from + ': both ghosts shown all the way', end.sent && end.own);
  await page.frames(10, 500);
  check('raced: ' + from + ': the game still draws after the finish',
        await page.evaluate('!Module.zorvane.ended && document.getElementById("message").hidden'));
  await shot(page, 'raced-' + from.replace(/ /g, '-'));
}

// The published folder holds the page's files and nothing else.
function published() {
  const want = ['favicon.png', 'index.html', 'index.html.gz', 'music.ogg', 'preview.png',
                'zorvane.js', 'zorvane.js.gz', 'zorvane.wasm', 'zorvane.wasm.gz', 'zorvane.zip'];
  const got = fs.readdirSync(siteDir).sort();
  check('the published folder holds only the page\'s files', got.join(' ') === want.join(' '),
        got.join(' '));
  const gz = ['index.html', 'zorvane.js', 'zorvane.wasm'].every(f => require('zlib')
      .gunzipSync(fs.readFileSync(path.join(siteDir, f + '.gz')))
      .equals(fs.readFileSync(path.join(siteDir, f))));
  check('its .gz copies are the files compressed', gz);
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
  let differ = 0;
  for (let i = 0; i < native.rgb.length; i += 3) {
    const d = Math.max(Math.abs(picture.rgb[i] - native.rgb[i]),
                       Math.abs(picture.rgb[i + 1] - native.rgb[i + 1]),
                       Math.abs(picture.rgb[i + 2] - native.rgb[i + 2]));
    if (d > 0.05 * 255) differ++;
  }
  console.log('figure: ' + label + ' against native ' + nativeName + ': RMSE ' +
              rmse(picture, native).toFixed(2) + ' of 255, ' +
              (100 * differ / (native.width * native.height)).toFixed(1) +
              '% of pixels more than 5% off');
}

// ---- Figures (--measure): timings and bytes, never judged ------------------------

// Navigation to the start screen's "Press a key" and, with the key sent at once,
// to the first frame; with the bytes each load took over the network.
async function loadFigures(page, label) {
  await page.waitFor(READY, 60000);
  await page.key(' ');
  await page.waitFor(FIRST_FRAME, 60000);
  const t = await page.evaluate('[page.readyMs, Module.zorvane.firstFrameMs]');
  await sleep(500);
  const bytes = page.received.reduce((sum, r) => sum + r.bytes, 0);
  const archive = page.received.filter(r => r.url.endsWith('zorvane.zip'))
                      .reduce((sum, r) => sum + r.bytes, 0);
  console.log('figure: ' + label + ': navigation to "Press a key" ' + t[0].toFixed(0) +
              ' ms, to the first frame ' + t[1].toFixed(0) + ' ms; ' + bytes + ' bytes over the ' +
              'network, ' + archive + ' of them the archive');
  page.received.length = 0;
}

// A first visit from a browser already running, as a visitor's is: a fresh
// profile whose first page drew with WebGL (another site), so that the browser's
// own start and its first GL context are not counted as the page's.
async function warmFirstVisit() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-chromium-'));
  const other = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-quad-'));
  fs.copyFileSync(path.join(sourceDir, 'tests', 'web', 'quad.html'), path.join(other, 'index.html'));
  const servers = [await serve(other), await serve(siteDir)];
  const browser = launch(profile);
  try {
    const page = await openPage(browser);
    await page.navigate('http://127.0.0.1:' + servers[0].address().port + '/');
    await page.waitFor('window.quadFrames > 30', 30000);
    page.received.length = 0;
    await page.navigate('http://127.0.0.1:' + servers[1].address().port + '/');
    await loadFigures(page, 'first visit, the browser already running');
  } finally {
    await browser.close();
    servers.forEach(s => s.close());
    fs.rmSync(profile, {recursive: true, force: true, maxRetries: 5});
    fs.rmSync(other, {recursive: true, force: true});
  }
}

// A fresh profile's first visit, a reload, and a reload after a new build of the
// code (the code's files newer, the archive the same), served from a copy of the
// folder.
async function measureLoads(browser) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-site-'));
  for (const f of fs.readdirSync(siteDir))
    fs.copyFileSync(path.join(siteDir, f), path.join(copy, f));
  for (const f of fs.readdirSync(siteDir)) {
    const st = fs.statSync(path.join(siteDir, f));
    fs.utimesSync(path.join(copy, f), st.atime, st.mtime);
  }
  const server = await serve(copy);
  try {
    const page = await openPage(browser);
    await page.navigate('http://127.0.0.1:' + server.address().port + '/');
    await loadFigures(page, 'first visit, the browser just started');
    await warmFirstVisit();
    await page.reload();
    await sleep(300);
    await loadFigures(page, 'reload');
    const later = new Date(Date.now() + 60000);
    for (const f of ['index.html', 'zorvane.js', 'zorvane.wasm'])
      fs.utimesSync(path.join(copy, f), later, later);
    await page.reload();
    await sleep(300);
    await loadFigures(page, 'reload after a new build of the code');
  } finally {
    await new Promise(r => server.close(r));
    fs.rmSync(copy, {recursive: true, force: true});
  }
}

// Processor time (s) of a process and all its descendants, from /proc.
function cpuSeconds(rootPid) {
  const parent = new Map(), ticks = new Map();
  for (const pid of fs.readdirSync('/proc').filter(d => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync('/proc/' + pid + '/stat', 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(f[1]));
      ticks.set(Number(pid), Number(f[11]) + Number(f[12]));
    } catch (e) {
      // gone meanwhile
    }
  }
  let sum = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) || 0) {
      if (p === rootPid) {
        sum += t;
        break;
      }
    }
  }
  return sum / 100; // USER_HZ
}

// The share of a core all of Chromium uses over ms milliseconds.
async function cpuShare(browser, ms) {
  const start = cpuSeconds(browser.child.pid), t0 = Date.now();
  await sleep(ms);
  return (cpuSeconds(browser.child.pid) - start) / ((Date.now() - t0) / 1000);
}

// Chromium's processor share while racing, against a page that draws one
// textured quad over the window with WebGL, paced as the game's loop.
async function measureCpu(browser, page, base) {
  await page.keyDown(' ');
  const racing = await cpuShare(browser, 10000);
  await page.keyUp(' ');
  const quadDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-quad-'));
  fs.copyFileSync(path.join(sourceDir, 'tests', 'web', 'quad.html'), path.join(quadDir, 'index.html'));
  const server = await serve(quadDir);
  try {
    await page.navigate('http://127.0.0.1:' + server.address().port + '/');
    await page.waitFor('window.quadFrames > 30', 30000);
    const quad = await cpuShare(browser, 10000);
    console.log('figure: Chromium\'s processor share while racing ' + (100 * racing).toFixed(0) +
                '% of a core, drawing one textured quad at the same pacing ' +
                (100 * quad).toFixed(0) + '% (' + (racing / quad).toFixed(2) + ' times)');
  } finally {
    await new Promise(r => server.close(r));
    fs.rmSync(quadDir, {recursive: true, force: true});
  }
}

async function main() {
  fs.mkdirSync(outDir, {recursive: true});
  published();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-chromium-'));
  const server = await serve(siteDir);
  const base = 'http://127.0.0.1:' + server.address().port + '/';
  const browser = launch(profile);
  try {
    if (measure) await measureLoads(browser);
    const page = await openPage(browser);
    await page.navigate(base);
    const title = await startScreen(page, server);
    if (!(await page.evaluate(FIRST_FRAME))) return;
    console.log('figure: page load to first frame ' +
                (await page.evaluate('Module.zorvane.firstFrameMs')).toFixed(0) + ' ms');
    const picture = await intro(page, title);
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
    if (measure) await measureCpu(browser, page, base);
    if (measure) return;
    await pausing(page);
    await courseList(page);
    await spoken(page);
    const shipped = await editorDump(page);
    await filling(page);
    await afterReload(page, server, shipped);
    await afterTheEnd(page);
    const errors = page.consoleLines.filter(l => /exception|error|abort/i.test(l));
    check('the page reported no errors', errors.length === 0, errors.slice(0, 3).join(' | '));
    await touching(browser, base);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true, maxRetries: 5});
  }
  try {
    await sentRaces(base);
    await sentRacesRaced(base);
    await failing(base, base + 'broken/', server);
  } finally {
    await new Promise(r => server.close(r));
  }
}

main().then(() => {
  console.log(failures ? failures + ' check(s) failed' : 'all checks passed');
  process.exit(failures ? 1 : 0);
}, err => {
  console.error('e2e_web: ' + (err && err.stack || err));
  process.exit(1);
});

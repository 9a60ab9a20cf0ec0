// SPDX-License-Identifier: GPL-3.0-or-later
// web_floor.js: the page's processor time per frame against its floor, a page that
// only clears a WebGL canvas each animation frame, in one headless Chromium on
// software GL. Each round races in each built site in turn (the accelerator held,
// no steering: the machine scrapes a wall) and then runs the clear page, each for
// the same seconds; the figures are Chromium's processor time (all its processes)
// divided by the frames drawn, split by process (browser, renderer, GPU).
//   node bench/web_floor.js [--rounds N] [--seconds S] [--size WxH] [--profile FILE]
//        SITE_DIR...
// --profile FILE writes the renderer's JavaScript profile of each site's first race
// to FILE.1, FILE.2... (Chromium's .cpuprofile) and prints its heaviest functions.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {serve, launch, openPage, sleep} = require('../tests/web/browser.js');

const READY = '!document.getElementById("press").hidden';
const MODE_RACE = 1;
const STATE = 'Module.zorvane.state';

function options(argv) {
  const o = {rounds: 3, seconds: 10, width: 1366, height: 768, profile: '', sites: []};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--rounds') o.rounds = Number(argv[++i]);
    else if (a === '--seconds') o.seconds = Number(argv[++i]);
    else if (a === '--size') [o.width, o.height] = argv[++i].split('x').map(Number);
    else if (a === '--profile') o.profile = argv[++i];
    else o.sites.push(path.resolve(a));
  }
  if (!o.sites.length) o.sites.push(path.resolve(__dirname, '..', 'build-web', 'site'));
  return o;
}

// Processor seconds of every descendant of rootPid, by Chromium's process type.
function cpuByType(rootPid) {
  const parent = new Map(), ticks = new Map(), type = new Map();
  for (const pid of fs.readdirSync('/proc').filter(d => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync('/proc/' + pid + '/stat', 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = fs.readFileSync('/proc/' + pid + '/cmdline', 'utf8');
      const m = /--type=([a-z-]+)/.exec(cmd);
      parent.set(Number(pid), Number(f[1]));
      ticks.set(Number(pid), Number(f[11]) + Number(f[12]));
      type.set(Number(pid), m ? m[1] : 'browser');
    } catch (e) {
      // gone meanwhile
    }
  }
  const sums = {};
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) || 0) {
      if (p === rootPid) {
        const k = type.get(pid);
        sums[k] = (sums[k] || 0) + t / 100; // USER_HZ
        break;
      }
    }
  }
  return sums;
}

// Processor ms per frame over seconds s, in all and by process type, with the
// frame rate; frames is a page expression counting the frames drawn.
async function measure(browser, page, frames, s) {
  const draws = '[window.Module && Module.glDraws || 0, window.Module && Module.glVertices || 0]';
  const c0 = cpuByType(browser.child.pid), f0 = await page.evaluate(frames), t0 = Date.now();
  const d0 = await page.evaluate(draws);
  await sleep(s * 1000);
  const c1 = cpuByType(browser.child.pid), f1 = await page.evaluate(frames), t1 = Date.now();
  const d1 = await page.evaluate(draws);
  const n = Math.max(1, f1 - f0), split = {};
  let total = 0;
  for (const k of Object.keys(c1)) {
    split[k] = ((c1[k] - (c0[k] || 0)) * 1000) / n;
    total += split[k];
  }
  return {msPerFrame: total, split, fps: (n * 1000) / (t1 - t0), draws: (d1[0] - d0[0]) / n,
          vertices: (d1[1] - d0[1]) / n};
}

// Through the start screen and the intro into a race, at its start signal.
async function toRace(page, url) {
  await page.navigate(url);
  if (!(await page.waitFor(READY, 60000))) throw new Error('no start screen at ' + url);
  await page.key(' ');
  for (let i = 0; i < 40; i++) {
    if (await page.evaluate(STATE + '.mode === ' + MODE_RACE)) break;
    await page.key(' ');
    await sleep(200);
  }
  await page.key('r');
  if (!(await page.waitFor(STATE + '.raceClock >= 0', 20000))) throw new Error('no race');
}

async function raceFigures(browser, page, url, s, profileFile) {
  await toRace(page, url);
  await page.keyDown(' ');
  await sleep(1500); // under way, into the wall
  if (profileFile) {
    await page.send('Profiler.enable');
    await page.send('Profiler.start');
  }
  const r = await measure(browser, page, 'Module.zorvane.frames', s);
  if (profileFile) {
    const {profile} = await page.send('Profiler.stop');
    fs.writeFileSync(profileFile, JSON.stringify(profile));
    printProfile(profile);
  }
  await page.keyUp(' ');
  return r;
}

// The functions with the most self time in a .cpuprofile.
function printProfile(profile) {
  const self = new Map(), byId = new Map(profile.nodes.map(n => [n.id, n]));
  const dt = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const f = byId.get(id).callFrame;
    const key = (f.functionName || '(anonymous)') + ' ' + path.basename(f.url || '');
    self.set(key, (self.get(key) || 0) + (dt[i] || 0));
  });
  const all = [...self.values()].reduce((a, b) => a + b, 0);
  console.log('renderer profile, self time:');
  [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25).forEach(([k, v]) =>
    console.log('  ' + (100 * v / all).toFixed(1).padStart(5) + '%  ' + k));
}

function line(label, r) {
  const split = Object.entries(r.split).sort().map(([k, v]) => k + ' ' + v.toFixed(2)).join(', ');
  const draws = r.draws ? ', ' + r.draws.toFixed(0) + ' WebGL draws and ' + r.vertices.toFixed(0) +
                          ' vertices a frame' : '';
  return label + ': ' + r.msPerFrame.toFixed(2) + ' ms/frame at ' + r.fps.toFixed(1) +
         ' frames/s (' + split + ')' + draws;
}

async function main() {
  const o = options(process.argv.slice(2));
  const clearDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-clear-'));
  fs.copyFileSync(path.join(__dirname, 'web', 'clear.html'), path.join(clearDir, 'index.html'));
  const servers = await Promise.all([...o.sites, clearDir].map(serve));
  const url = s => 'http://127.0.0.1:' + s.address().port + '/';
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-chromium-'));
  const browser = launch(profileDir, ['--window-size=' + o.width + ',' + o.height]);
  const ratios = o.sites.map(() => []);
  try {
    const page = await openPage(browser, {width: o.width, height: o.height});
    for (let round = 1; round <= o.rounds; round++) {
      for (let i = 0; i < o.sites.length; i++) {
        const profile = round === 1 && o.profile ? o.profile + '.' + (i + 1) : '';
        const game = await raceFigures(browser, page, url(servers[i]), o.seconds, profile);
        await page.navigate(url(servers[servers.length - 1]));
        await page.waitFor('window.clearFrames > 30', 30000);
        const clear = await measure(browser, page, 'window.clearFrames', o.seconds);
        ratios[i].push(game.msPerFrame / clear.msPerFrame);
        console.log('round ' + round + ', ' + o.sites[i]);
        console.log('  ' + line('racing', game));
        console.log('  ' + line('clear page', clear));
        console.log('  ratio ' + (game.msPerFrame / clear.msPerFrame).toFixed(2) +
                    ', load ' + os.loadavg()[0].toFixed(1));
      }
    }
  } finally {
    await browser.close();
    servers.forEach(s => s.close());
    fs.rmSync(profileDir, {recursive: true, force: true, maxRetries: 5});
    fs.rmSync(clearDir, {recursive: true, force: true});
  }
  o.sites.forEach((site, i) => {
    const r = ratios[i].slice().sort((a, b) => a - b);
    console.log('== ' + site + ': processor time per frame, racing / clear page: min ' +
                r[0].toFixed(2) + ', median ' + r[(r.length - 1) >> 1].toFixed(2) + ', max ' +
                r[r.length - 1].toFixed(2) + ' (goal <= 1.5)');
  });
}

main().catch(err => {
  console.error('web_floor: ' + (err && err.stack || err));
  process.exit(1);
});

// SPDX-License-Identifier: GPL-3.0-or-later
// e2e_world.js: the page that a world board serves, in headless Chromium. The
// start screen names the board and asks before anything is sent; a race
// finished without the player's agreement is not sent; after the player agreed
// (a choice the browser keeps across a reload) the next best race is sent, the
// game gives its place, and the start screen's top list shows it.
// Usage: node e2e_world.js BOARD_URL OUTPUT_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {launch, openPage, sleep} = require('./browser.js');

const [board] = process.argv.slice(2, 3);
let failures = 0;

function check(label, ok, detail) {
  console.log((ok ? 'ok: ' : 'FAIL: ') + 'page on a board: ' + label + (detail ? ' (' + detail + ')' : ''));
  if (!ok) failures++;
}

const READY = '!document.getElementById("press").hidden';
const STATE = 'Module.zorvane.state';
const MODE_RACE = 1, MODE_INTRO = 3;
const DATA = 'Module.zorvane.dataDir';

async function courses() {
  const r = await fetch(board + '/api/courses');
  return (await r.json()).courses;
}

// A course of the player's that the game starts on: held on the accelerator, its
// machine finishes (the course stands on end).
async function ownCourse(page, name, height) {
  await page.evaluate('(() => { const dir = ' + DATA + ' + "/courses"; FS.mkdirTree(dir); ' +
      'FS.writeFile(dir + "/' + name + '.txt", "0 0 0 30 0 0 0 0 0\\n0 ' + height +
      ' 0 30 0 0 0 0 0\\n"); FS.mkdirTree("/home/web_user/.config/zorvane"); ' +
      'FS.writeFile("/home/web_user/.config/zorvane/last-course", ' +
      '"zorvane last course 1\\nplayer ' + name + '\\n"); })()');
}

// The finish has saved the records of the nth course raced: n records files.
const finished = n => '(' + DATA + ' && FS.readdir(' + DATA + ').filter(f => /^records-/.test(f)).length >= ' + n + ')';

// From the start screen through the intro, then the accelerator held to the finish.
async function raceToTheFinish(page, n) {
  await page.key(' ');
  for (let i = 0; i < 30; i++) {
    if (await page.evaluate(STATE + '.mode === ' + MODE_RACE)) break;
    await page.key(' ');
    await sleep(200);
  }
  check('the race starts', await page.evaluate(STATE + '.mode === ' + MODE_RACE));
  await page.keyDown(' ');
  const done = await page.waitFor(finished(n), 240000);
  await page.keyUp(' ');
  return done;
}

const said = (page, pattern) => page.consoleLines.some(l => pattern.test(l));
// Waits until the game has said a line matching pattern; false after ms.
async function waitSaid(page, pattern, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end && !said(page, pattern)) await sleep(100);
  return said(page, pattern);
}
const worldLines = page => page.consoleLines.filter(l => /world/.test(l)).join(' | ');
const TOP_TEXT = 'document.getElementById("world-top").textContent';
const PLACED = /world board lists the race: World #1 of 1/;

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-chromium-'));
  const browser = launch(profile);
  try {
    const page = await openPage(browser);
    await page.navigate(board + '/');
    check('the start screen asks for a key', await page.waitFor(READY, 60000));
    check('the start screen names the board',
          await page.evaluate('!document.getElementById("world").hidden && ' +
                              'document.getElementById("world-where").textContent') ===
              'World board: ' + board);
    check('nothing is agreed at first', !(await page.evaluate('document.getElementById("world-send").checked')));
    check('its top lists show at once, before any agreement',
          await page.waitFor(TOP_TEXT + ' === "No race on this board yet."', 20000),
          await page.evaluate(TOP_TEXT));

    await ownCourse(page, 'low tower', 300);
    check('a race finishes before the player agreed', await raceToTheFinish(page, 1));
    await page.waitFor('false', 3000); // time for a send that should not be
    check('it is not sent', (await courses()).length === 0 && !said(page, /world board lists/),
          JSON.stringify(await courses()));
    check('nor kept to send later',
          !(await page.evaluate('FS.readdir(' + DATA + ').some(f => /^world-/.test(f))')));

    // The player agrees on the start screen; the choice and the name are kept.
    await page.reload();
    check('the start screen comes back', await page.waitFor(READY, 60000));
    await page.evaluate('document.getElementById("world-send").click(); ' +
                        'const n = document.getElementById("world-name"); n.value = "Web Racer"; ' +
                        'n.dispatchEvent(new Event("input"))');
    await page.reload();
    check('the start screen comes back again', await page.waitFor(READY, 60000));
    check('the agreement is remembered', await page.evaluate('document.getElementById("world-send").checked'));
    await page.evaluate('document.getElementById("canvas").focus()');
    await ownCourse(page, 'tall tower', 360);
    check('a race finishes after the player agreed', await raceToTheFinish(page, 2));
    const finishMs = Date.now();
    check('it is sent and placed', await waitSaid(page, PLACED, 30000), worldLines(page));
    console.log('figure: page on a board: the place came ' + (Date.now() - finishMs) +
                ' ms after the test saw the finish');
    const listed = (await courses()).filter(c => c.name === 'tall tower');
    check('the board lists it', listed.length === 1 && listed[0].races === 1, JSON.stringify(listed));
    const top = listed.length ? await (await fetch(board + '/api/courses/' + listed[0].digest + '/top')).json() : {};
    check('under the name the player gave', top.races && top.races[0].driver === 'Web Racer',
          JSON.stringify(top));
    await page.reload();
    check('the start screen comes back once more', await page.waitFor(READY, 60000));
    check('the page\'s top list shows it',
          await page.waitFor(TOP_TEXT + '.includes("tall tower") && ' + TOP_TEXT + '.includes("Web Racer")', 20000),
          await page.evaluate(TOP_TEXT));
  } finally {
    browser.close();
  }
  console.log(failures ? failures + ' check(s) failed' : 'all checks passed');
  process.exit(failures ? 1 : 0);
}

main().catch(e => {
  console.log('FAIL: ' + (e && e.stack || e));
  process.exit(1);
});

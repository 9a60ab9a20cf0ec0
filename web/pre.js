// SPDX-License-Identifier: GPL-3.0-or-later
// pre.js: the page's side of the game, run before main. The player's files live
// in IndexedDB, mounted where the game writes them, and are saved there whenever
// the game puts a file in place. The audio starts with the first key, click or
// touch (the page starts the game with one).
var zorvane = {
  dataDir: '/home/web_user/.local/share/zorvane',
  saves: 0, // completed saves to IndexedDB
  saving: false,
  saveAgain: false,
  // The game's, as of the last frame (see platform_web.h's WebReport); finishTime
  // is the race time once finished, 0 before.
  state: {mode: 0, raceClock: 0, introClock: 0, speed: 0, paused: false, sentGhost: false,
          ownGhost: false, lap: 0, x: 0, z: 0, yaw: 0, laps: 0, finishTime: 0},
  imports: 0, // races handed to the game and answered, taken or refused
  lastImport: null, // {taken, text, ms}: the last answer, ms from hand-over to answer
  handedOverMs: 0, // page time a race was last handed over
  frames: 0, // frames drawn since the page loaded
  caption: '', // the game's window caption: its frame rate
  firstFrameMs: 0, // page time of the first drawn frame
  frameStarts: [], // page times of the frames' starts, the latest few thousand
};

// Called by the game at the end of each frame.
zorvane.frameDone = function(startMs) {
  if (!zorvane.firstFrameMs) zorvane.firstFrameMs = performance.now();
  zorvane.frames++;
  if (zorvane.frameStarts.length >= 4096) zorvane.frameStarts.shift();
  zorvane.frameStarts.push(startMs);
  if (zorvane.captures.length) zorvane.readFrame(zorvane.captures.splice(0));
  zorvane.waiting.splice(0).forEach(function(resolve) { resolve(); });
  if (Module['onFrame']) Module['onFrame']();
};

// The next frame as drawn, for tests and figures: resolves to {width, height,
// rgb, state} (see encode); captureRaw to the pixels as read.
zorvane.captures = [];
zorvane.waiting = [];
// Resolves once the next frame has been drawn.
zorvane.nextFrame = function() {
  return new Promise(function(resolve) { zorvane.waiting.push(resolve); });
};
zorvane.captureRaw = function() {
  return new Promise(function(resolve) { zorvane.captures.push(resolve); });
};
zorvane.capture = function() {
  return zorvane.captureRaw().then(zorvane.encode);
};

// Reads the frame just drawn: the browser has not shown or cleared it yet. The
// pixels are encoded later, off the frame's path.
zorvane.readFrame = function(waiting) {
  var gl = Module['ctx'];
  var width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
  var rgba = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
  var raw = {width: width, height: height, rgba: rgba,
             state: {mode: zorvane.state.mode, raceClock: zorvane.state.raceClock,
                     introClock: zorvane.state.introClock}};
  waiting.forEach(function(resolve) { resolve(raw); });
};

// A frame read by readFrame as {width, height, rgb, state}, rgb in base64 with the
// top row first.
zorvane.encode = function(raw) {
  var width = raw.width, height = raw.height, rgba = raw.rgba;
  var rgb = new Uint8Array(width * height * 3);
  for (var y = 0; y < height; y++) {
    for (var x = 0; x < width; x++) {
      var from = ((height - 1 - y) * width + x) * 4, to = (y * width + x) * 3;
      rgb[to] = rgba[from];
      rgb[to + 1] = rgba[from + 1];
      rgb[to + 2] = rgba[from + 2];
    }
  }
  var text = '';
  for (var i = 0; i < rgb.length; i += 0x8000)
    text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
  return {width: width, height: height, rgb: btoa(text), state: raw.state};
};
Module['zorvane'] = zorvane;

// The game's answer to a race the page handed over (a link or a file): taken,
// with whose race and the time to beat, or refused with the reason.
zorvane.imported = function(taken, text) {
  zorvane.lastImport = {taken: taken, text: text, ms: performance.now() - zorvane.handedOverMs};
  zorvane.imports++;
  if (Module['onImported']) Module['onImported'](taken, text);
};

// A race the game exported at path, with a link carrying it ("race=..."): the
// page offers both.
zorvane.offer = function(path, link) {
  if (Module['onOffer']) Module['onOffer'](path, link);
};

zorvane.save = function() {
  if (zorvane.saving) {
    zorvane.saveAgain = true;
    return;
  }
  zorvane.saving = true;
  FS.syncfs(false, function(err) {
    if (err) console.warn('zorvane: saving to IndexedDB failed: ' + err);
    zorvane.saving = false;
    zorvane.saves++;
    if (zorvane.saveAgain) {
      zorvane.saveAgain = false;
      zorvane.save();
    }
    if (Module['onSaved']) Module['onSaved']();
  });
};

zorvane.inDataDir = function(path) {
  return path.indexOf(zorvane.dataDir + '/') === 0;
};

// The bytes of the file at path, or null.
zorvane.readPath = function(path) {
  try {
    return FS.readFile(path);
  } catch (e) {
    return null;
  }
};

// The bytes of one of the player's files, or null.
zorvane.readFile = function(name) {
  return zorvane.readPath(zorvane.dataDir + '/' + name);
};

// The path of the course file the player saved last (the editor's Dump writes
// one into the courses folder), or null.
zorvane.newestCourse = function() {
  var dir = zorvane.dataDir + '/courses', newest = null, newestTime = -1;
  var names;
  try {
    names = FS.readdir(dir);
  } catch (e) {
    return null;
  }
  names.forEach(function(name) {
    if (!/\.txt$/.test(name)) return;
    var time = FS.stat(dir + '/' + name).mtime.getTime();
    if (time >= newestTime) {
      newest = dir + '/' + name;
      newestTime = time;
    }
  });
  return newest;
};

// Wraps FS[name] so that a call on a path in the data folder is followed by a
// save; the page hears of any other file changed that way (a course opened from a
// file, which the editor's Dump writes back).
zorvane.afterFs = function(name, pathOf) {
  var call = FS[name];
  FS[name] = function() {
    var result = call.apply(FS, arguments);
    // The system calls hand FS absolute paths.
    if (zorvane.inDataDir(pathOf.apply(null, arguments))) zorvane.save();
    else if (Module['onSaved']) Module['onSaved']();
    return result;
  };
};

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  // The same place the installed game uses with XDG_DATA_HOME unset.
  if (typeof ENV != 'undefined') ENV['XDG_DATA_HOME'] = '/home/web_user/.local/share';
  FS.mkdirTree(zorvane.dataDir);
  FS.mount(IDBFS, {}, zorvane.dataDir);
  addRunDependency('zorvane-storage');
  FS.syncfs(true, function(err) {
    if (err) console.warn('zorvane: reading IndexedDB failed: ' + err);
    removeRunDependency('zorvane-storage');
  });
  // Whatever the game renames into place or deletes there is saved. The game
  // writes its files to a temporary name and renames it: a save started when the
  // temporary file closes would find it gone.
  zorvane.afterFs('rename', function(from, to) { return to; });
  zorvane.afterFs('unlink', function(path) { return path; });
});

zorvane.resumeAudio = function() {
  if (typeof SDL != 'undefined' && SDL.audioContext && SDL.audioContext.state === 'suspended')
    SDL.audioContext.resume();
};
// A touch gives the page the right to sound only when it ends.
['keydown', 'mousedown', 'touchstart', 'touchend', 'pointerup'].forEach(function(type) {
  window.addEventListener(type, zorvane.resumeAudio, true);
});

// The world board's requests, for the game (world_net_web.cpp): the answer, or
// status 0 and why there is none, handed back through world_net_web_answer.
zorvane.worldFetch = function(id, method, url, body, type, timeoutMs, maxBytes) {
  var answer = function(status, bytes, error) {
    var at = Module['_malloc'](bytes.length + 1);
    HEAPU8.set(bytes, at);
    Module['ccall']('world_net_web_answer', null, ['number', 'number', 'number', 'number', 'string'],
                    [id, status, at, bytes.length, error]);
    Module['_free'](at);
  };
  var abort = new AbortController();
  var timer = setTimeout(function() { abort.abort(); }, timeoutMs);
  var options = {method: method, signal: abort.signal};
  if (method === 'POST') {
    options.body = body;
    options.headers = {'Content-Type': type};
  }
  fetch(url, options).then(function(response) {
    return response.arrayBuffer().then(function(buffer) {
      clearTimeout(timer);
      var bytes = new Uint8Array(buffer);
      if (bytes.length > maxBytes) answer(0, new Uint8Array(0), 'an answer too large');
      else answer(response.status, bytes, '');
    });
  }).catch(function(err) {
    clearTimeout(timer);
    answer(0, new Uint8Array(0), abort.signal.aborted ? 'timed out' : String(err && err.message || err));
  });
};

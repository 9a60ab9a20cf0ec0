// pre.js: the page's side of the game, run before main. The player's files live
// in IndexedDB, mounted where the game writes them, and are saved there whenever
// the game puts a file in place. The audio starts with the first key or click.
var zorvane = {
  dataDir: '/home/web_user/.local/share/zorvane',
  saves: 0, // completed saves to IndexedDB
  saving: false,
  saveAgain: false,
  firstFrameMs: 0, // page time of the first drawn frame
  frameStarts: [], // page times of the frames' starts, the latest few thousand
};

// Called by the game at the end of each frame.
zorvane.frameDone = function(startMs) {
  if (!zorvane.firstFrameMs) zorvane.firstFrameMs = performance.now();
  if (zorvane.frameStarts.length >= 4096) zorvane.frameStarts.shift();
  zorvane.frameStarts.push(startMs);
};
Module['zorvane'] = zorvane;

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

// The bytes of one of the player's files, or null.
zorvane.readFile = function(name) {
  try {
    return FS.readFile(zorvane.dataDir + '/' + name);
  } catch (e) {
    return null;
  }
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
  FS.trackingDelegate['onMovePath'] = function(from, to) {
    if (zorvane.inDataDir(to)) zorvane.save();
  };
  FS.trackingDelegate['onCloseFile'] = function(path) {
    if (zorvane.inDataDir(path)) zorvane.save();
  };
  FS.trackingDelegate['onDeletePath'] = function(path) {
    if (zorvane.inDataDir(path)) zorvane.save();
  };
});

zorvane.resumeAudio = function() {
  if (typeof SDL != 'undefined' && SDL.audioContext && SDL.audioContext.state === 'suspended')
    SDL.audioContext.resume();
};
['keydown', 'mousedown', 'touchstart'].forEach(function(type) {
  window.addEventListener(type, zorvane.resumeAudio, true);
});

// SPDX-License-Identifier: GPL-3.0-or-later
// node_env.js: the browser build's headless programs under node see the caller's
// HOME and XDG_DATA_HOME (emscripten's environment is its own otherwise), so
// they read and write the player's files where the native game does.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  ['HOME', 'XDG_DATA_HOME'].forEach(function(name) {
    if (process.env[name] !== undefined) ENV[name] = process.env[name];
  });
});

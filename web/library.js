// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build's fixes to emscripten's SDL and GL emulation, linked after it.
mergeInto(LibraryManager.library, {
  // The emulation fires a timer once; SDL re-arms it with the interval the
  // callback returns, and stops on 0.
  SDL_AddTimer__proxy: 'sync',
  SDL_AddTimer__sig: 'iiii',
  SDL_AddTimer__deps: ['$SDL'],
  SDL_AddTimer: function(interval, callback, param) {
    var id = 0;
    var fire = function() {
      var next = {{{ makeDynCall('iii', 'callback') }}}(interval, param);
      if (next > 0) {
        interval = next;
        SDL.zorvaneTimers[id] = setTimeout(fire, next);
      } else {
        delete SDL.zorvaneTimers[id];
      }
    };
    SDL.zorvaneTimers = SDL.zorvaneTimers || {};
    SDL.zorvaneTimerNext = (SDL.zorvaneTimerNext || 0) + 1;
    id = SDL.zorvaneTimerNext;
    SDL.zorvaneTimers[id] = setTimeout(fire, interval);
    return id;
  },
  // The tab keeps the page's title; the game's caption (its frame rate) is left
  // where the page and its test can read it.
  SDL_WM_SetCaption__proxy: 'sync',
  SDL_WM_SetCaption__sig: 'vii',
  SDL_WM_SetCaption: function(title, icon) {
    if (title && Module['zorvane']) Module['zorvane'].caption = UTF8ToString(title);
  },
  // The GL emulation's lighting adds an emission colour that its glMaterialfv
  // refuses to set: the sent ghost's glow.
  platform_web_material_emission__deps: ['$GLEmulation'],
  platform_web_material_emission__sig: 'vi',
  platform_web_material_emission: function(rgba) {
    GLEmulation.materialEmission.set(HEAPF32.subarray(rgba >> 2, (rgba >> 2) + 4));
  },
  SDL_RemoveTimer__proxy: 'sync',
  SDL_RemoveTimer__sig: 'ii',
  SDL_RemoveTimer: function(id) {
    clearTimeout(SDL.zorvaneTimers && SDL.zorvaneTimers[id]);
    if (SDL.zorvaneTimers) delete SDL.zorvaneTimers[id];
    return true;
  },
});

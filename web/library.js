// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build's fixes to emscripten's SDL emulation, linked after it, and
// the WebGL end of the page's immediate mode (src/platform_web_gl.cpp).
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
  SDL_RemoveTimer__proxy: 'sync',
  SDL_RemoveTimer__sig: 'ii',
  SDL_RemoveTimer: function(id) {
    clearTimeout(SDL.zorvaneTimers && SDL.zorvaneTimers[id]);
    if (SDL.zorvaneTimers) delete SDL.zorvaneTimers[id];
    return true;
  },

  // The two programs of the page's immediate mode (plain and textured, each
  // colour times texture as GL's modulate), its one vertex buffer, and what was
  // last set, so that a run of draws sets only what changes.
  $webGlLayer__deps: ['$GL'],
  $webGlLayer: {
    gl: null,
    programs: null,
    buffer: null,
    bytes: 0, // the buffer's room
    init: function(gl) {
      var vertex = 'attribute vec4 p; attribute vec4 c; attribute vec2 t; uniform float size;' +
          'varying vec4 vc; varying vec2 vt;' +
          'void main() { vc = c; vt = t; gl_PointSize = size; gl_Position = p; }';
      var plain = 'precision mediump float; varying vec4 vc; varying vec2 vt;' +
          'void main() { gl_FragColor = vc; }';
      var textured = 'precision highp float; varying vec4 vc; varying vec2 vt; uniform sampler2D s;' +
          'void main() { gl_FragColor = vc * texture2D(s, vt); }';
      function shader(type, text) {
        var s = gl.createShader(type);
        gl.shaderSource(s, text);
        gl.compileShader(s);
        if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) err(gl.getShaderInfoLog(s));
        return s;
      }
      function program(fragment) {
        var p = gl.createProgram();
        gl.attachShader(p, shader(gl.VERTEX_SHADER, vertex));
        gl.attachShader(p, shader(gl.FRAGMENT_SHADER, fragment));
        ['p', 'c', 't'].forEach(function(name, i) { gl.bindAttribLocation(p, i, name); });
        gl.linkProgram(p);
        if (!gl.getProgramParameter(p, gl.LINK_STATUS)) err(gl.getProgramInfoLog(p));
        return {program: p, size: gl.getUniformLocation(p, 'size'), sizeSet: -1};
      }
      webGlLayer.gl = gl;
      webGlLayer.programs = [program(plain), program(textured)];
      webGlLayer.buffer = gl.createBuffer();
    },
  },
  // Draws the frame's vertices (ten floats each: clip position, colour, texture
  // point) in the runs the draws (twelve words each, as WebGlDraw) give.
  platform_web_gl_draw__deps: ['$webGlLayer', '$GL'],
  platform_web_gl_draw: function(vertices, vertexCount, draws, drawCount) {
    var gl = GLctx, layer = webGlLayer;
    if (layer.gl !== gl) layer.init(gl);
    // For figures: the WebGL draws and vertices sent since the page loaded.
    Module['glDraws'] = (Module['glDraws'] || 0) + drawCount;
    Module['glVertices'] = (Module['glVertices'] || 0) + vertexCount;
    var data = HEAPF32.subarray(vertices >> 2, (vertices >> 2) + vertexCount * 10);
    gl.bindBuffer(gl.ARRAY_BUFFER, layer.buffer);
    if (data.byteLength > layer.bytes) {
      layer.bytes = Math.max(data.byteLength, 2 * layer.bytes);
      gl.bufferData(gl.ARRAY_BUFFER, layer.bytes, gl.STREAM_DRAW);
    }
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, data);
    gl.enableVertexAttribArray(0);
    gl.enableVertexAttribArray(1);
    gl.enableVertexAttribArray(2);
    gl.vertexAttribPointer(0, 4, gl.FLOAT, false, 40, 0);
    gl.vertexAttribPointer(1, 4, gl.FLOAT, false, 40, 16);
    gl.vertexAttribPointer(2, 2, gl.FLOAT, false, 40, 32);
    gl.activeTexture(gl.TEXTURE0);
    // The game's own calls (a clear, an upload) may have changed any of these.
    var program = null, texture = -1, flags = -1, blend = -1, cull = -1, front = -1, width = -1;
    layer.programs[0].sizeSet = layer.programs[1].sizeSet = -1;
    for (var i = 0; i < drawCount; i++) {
      var w = (draws >> 2) + i * 12;
      var mode = HEAP32[w], first = HEAP32[w + 1], count = HEAP32[w + 2];
      var tex = HEAP32[w + 3], f = HEAP32[w + 4];
      var p = layer.programs[tex ? 1 : 0];
      if (p !== program) {
        program = p;
        gl.useProgram(p.program);
      }
      if (tex !== texture && tex) gl.bindTexture(gl.TEXTURE_2D, GL.textures[tex]);
      if (tex) texture = tex;
      if (f !== flags) {
        var change = flags < 0 ? 15 : f ^ flags;
        if (change & 1) (f & 1) ? gl.enable(gl.BLEND) : gl.disable(gl.BLEND);
        if (change & 2) (f & 2) ? gl.enable(gl.DEPTH_TEST) : gl.disable(gl.DEPTH_TEST);
        if (change & 4) gl.depthMask(!!(f & 4));
        if (change & 8) (f & 8) ? gl.enable(gl.CULL_FACE) : gl.disable(gl.CULL_FACE);
        flags = f;
      }
      var b = HEAP32[w + 5] * 65536 + HEAP32[w + 6];
      if ((f & 1) && b !== blend) {
        gl.blendFunc(HEAP32[w + 5], HEAP32[w + 6]);
        blend = b;
      }
      if ((f & 8) && HEAP32[w + 7] !== cull) gl.cullFace(cull = HEAP32[w + 7]);
      if ((f & 8) && HEAP32[w + 8] !== front) gl.frontFace(front = HEAP32[w + 8]);
      var size = HEAPF32[w + 9];
      if (mode === 0 && p.sizeSet !== size) gl.uniform1f(p.size, p.sizeSet = size);
      if (mode === 1 && HEAPF32[w + 10] !== width) gl.lineWidth(width = HEAPF32[w + 10]);
      gl.drawArrays(mode, first, count);
    }
  },
});

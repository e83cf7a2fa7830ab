// Runs inside the game's module before it starts: keeps the data directory in
// the browser's IndexedDB and tells the page what happens.

// WebGL's start (the context, then the browser's first shader compile) costs
// some 20 ms of the page's main thread. It is done here, while the browser
// compiles the game's code, and SDL's renderer then gets this context: a
// canvas has one WebGL context, and asking again returns it. So the attributes
// are those SDL asks for.
setTimeout(function() {
  var gl = Module['canvas'] &&
      Module['canvas'].getContext('webgl', {alpha: false, depth: true, stencil: false, antialias: false});
  if (!gl) return;
  var vertex = gl.createShader(gl.VERTEX_SHADER), fragment = gl.createShader(gl.FRAGMENT_SHADER);
  var program = gl.createProgram();
  gl.shaderSource(vertex, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }');
  gl.shaderSource(fragment, 'precision mediump float; void main() { gl_FragColor = vec4(1.0); }');
  gl.compileShader(vertex);
  gl.compileShader(fragment);
  gl.attachShader(program, vertex);
  gl.attachShader(program, fragment);
  gl.linkProgram(program);
  gl.getProgramParameter(program, gl.LINK_STATUS);  // waits for the compile
  gl.deleteProgram(program);
  gl.deleteShader(vertex);
  gl.deleteShader(fragment);
}, 0);

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  // The game keeps its data in $XDG_DATA_HOME/gin-rummy; fontconfig reads the packed fonts.
  ENV['XDG_DATA_HOME'] = '/data';
  ENV['FONTCONFIG_FILE'] = '/fonts/fonts.conf';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');

  // Every change under /data (a file written, closed, renamed or removed)
  // reaches IndexedDB soon after; one copy runs at a time.
  var copying = false, again = false, queued = false;
  Module['savesPending'] = 0;
  function copyToBrowser() {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function(error) {
      copying = false;
      if (error) err('cannot keep the game data in the browser: ' + error);
      if (again) {
        again = false;
        copyToBrowser();
      } else {
        Module['savesPending'] = 0;
      }
    });
  }
  function changed(path) {
    if (typeof path !== 'string' || path.indexOf('/data/') !== 0) return;
    Module['savesPending'] = 1;
    if (queued) return;
    queued = true;
    setTimeout(function() {
      queued = false;
      copyToBrowser();
    }, 0);
  }
  ['rename', 'unlink', 'rmdir', 'truncate'].forEach(function(name) {
    var original = FS[name];
    FS[name] = function(path) {
      var result = original.apply(FS, arguments);
      changed(path);
      if (name === 'rename') changed(arguments[1]);
      return result;
    };
  });
  // The store keeps its journal open and appends to it, so a write counts too.
  var write = FS.write;
  FS.write = function(stream) {
    var result = write.apply(FS, arguments);
    changed(stream.path);
    return result;
  };
  var close = FS.close;
  FS.close = function(stream) {
    var wrote = (stream.flags & 3) !== 0;  // opened for writing
    var path = stream.path;
    var result = close.apply(FS, arguments);
    if (wrote) changed(path);
    return result;
  };
  // A hidden page pauses the game (it gets no frames meanwhile); what that
  // writes is copied at once, as the page may not be shown again.
  document.addEventListener('visibilitychange', function() {
    var visible = document.visibilityState === 'visible';
    if (Module['_ginrummy_page_visible']) Module['_ginrummy_page_visible'](visible ? 1 : 0);
    if (!visible) copyToBrowser();
  });

  // The saved round and settings are read before the game starts.
  addRunDependency('saved-game');
  FS.syncfs(true, function(error) {
    if (error) err('cannot read the game data kept in the browser: ' + error);
    removeRunDependency('saved-game');
  });
});

// Runs inside the game's module before it starts: keeps the data directory in
// the browser's IndexedDB and tells the page what happens.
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

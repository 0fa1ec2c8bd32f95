// Runs inside the game's module: progress and settings live in the
// browser's storage (IndexedDB), under the folders the game looks in on a
// desktop, read back before the game starts and written out by keep().
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var persist = '/persist';
  FS.mkdir(persist);
  FS.mount(IDBFS, {}, persist);
  ENV['XDG_DATA_HOME'] = persist + '/data';
  ENV['XDG_CONFIG_HOME'] = persist + '/config';
  addRunDependency('persist');
  FS.syncfs(true, function(error) {
    if (error) err('dusklick: no stored progress: ' + error);
    Module['persistReady'] = true;
    removeRunDependency('persist');
  });
});
// Writes what the game saved out to the browser's storage; 'kept' says how
// the last write went.
Module['keep'] = function() {
  if (!Module['persistReady']) return;
  Module['kept'] = 'pending';
  FS.syncfs(false, function(error) {
    if (error) err('dusklick: progress not kept: ' + error);
    Module['kept'] = error ? 'failed' : 'done';
  });
};

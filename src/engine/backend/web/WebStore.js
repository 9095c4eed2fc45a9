// The player's saved data on the web: the game's data folder /save is an
// IndexedDB-backed folder. It is read from IndexedDB before the game starts
// (the game waits for it), and copied back after every save.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('feast-save');
  FS.syncfs(true, function (error) {
    // Whatever could not be read stays out; the game starts from the defaults
    // for it, and the next save puts a good copy back.
    if (error) console.warn('warning: saved data in IndexedDB is unreadable (' + error + '); starting from the defaults');
    removeRunDependency('feast-save');
  });
});

// One copy to IndexedDB at a time: a save during a copy asks for one more.
var feastSaving = { busy: false, again: false };
function feastCopySaveToIndexedDB() {
  if (feastSaving.busy) {
    feastSaving.again = true;
    return;
  }
  feastSaving.busy = true;
  FS.syncfs(false, function (error) {
    if (error) console.warn('warning: could not save data to IndexedDB (' + error + ')');
    feastSaving.busy = false;
    if (feastSaving.again) {
      feastSaving.again = false;
      feastCopySaveToIndexedDB();
    }
  });
}
Module['feastSavesPending'] = function () { return feastSaving.busy || feastSaving.again; };

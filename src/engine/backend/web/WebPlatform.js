// The player's saved data on the web: the game's data folder /save is an
// IndexedDB-backed folder. It is read from IndexedDB before the game starts
// (the game waits for it), and copied back after every save. The check of
// its records starts as soon as this script runs, beside the download of the
// game's code and content, so that opening the database (tens of ms in a
// fresh browser profile) does not hold back the start.
var feastSaveWarned = false;
function feastSaveWarning(text) {
  if (!feastSaveWarned) console.warn('warning: ' + text + '; starting from the defaults');
  feastSaveWarned = true;
}
var feastSaveChecked = false, feastAfterSaveCheck = null;
feastDropDamagedEntries('/save', feastSaveWarning, function () {
  feastSaveChecked = true;
  if (feastAfterSaveCheck) feastAfterSaveCheck();
});
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('feast-save');
  function read() {
    FS.syncfs(true, function (error) {
      // Whatever could not be read stays out; the game starts from the
      // defaults for it, and the next save puts a good copy back.
      if (error) feastSaveWarning('saved data in IndexedDB is unreadable (' + error + ')');
      removeRunDependency('feast-save');
    });
  }
  if (feastSaveChecked) read();
  else feastAfterSaveCheck = read;
});

// The folder's IndexedDB database holds one record per file or folder
// ({timestamp, mode, contents}). A record that is not one (another program's
// write, a browser's damage) would stop the whole folder from loading: such
// a record is taken out first, with a warning naming it.
function feastDropDamagedEntries(folder, warn, done) {
  var request;
  try {
    request = indexedDB.open(folder);
  } catch (e) {
    return done();
  }
  request.onerror = function () { done(); };
  request.onupgradeneeded = function () {};  // a first run: IDBFS makes its store
  request.onsuccess = function () {
    var db = request.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) {
      db.close();
      return done();
    }
    var tx = db.transaction(['FILE_DATA'], 'readwrite');
    var cursor = tx.objectStore('FILE_DATA').openCursor();
    cursor.onsuccess = function () {
      var at = cursor.result;
      if (!at) return;
      var entry = at.value;
      // The record's fields by their stored names (quoted: the minifier keeps them).
      var ok = entry && typeof entry === 'object' && entry['timestamp'] instanceof Date && !isNaN(entry['timestamp']) &&
               typeof entry['mode'] === 'number' &&
               (feastIsFolder(entry['mode']) || (feastIsFile(entry['mode']) && ArrayBuffer.isView(entry['contents'])));
      if (!ok) {
        warn('saved data in IndexedDB entry ' + at.key + ' is unreadable');
        at.delete();
      }
      at.continue();
    };
    tx.oncomplete = tx.onerror = tx.onabort = function () {
      db.close();
      done();
    };
  };
}

// A record's kind from its mode, as the file system tells it (which is not
// made yet when the check runs): the type bits, folder or regular file.
function feastIsFolder(mode) { return (mode & 61440) === 16384; }
function feastIsFile(mode) { return (mode & 61440) === 32768; }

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

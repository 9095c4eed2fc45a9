// The store on the web: the data folder that survives a reload or a closed
// tab. Link WebStore.js (--pre-js) with the game; it mounts the folder and
// reads it before main runs.
#pragma once

namespace engine {

class WebStore {
 public:
  // The game's data folder.
  static constexpr const char* kDataDir = "/save";
  // From now on every save of the store is copied to IndexedDB.
  static void CopySavesToIndexedDB();
};

}  // namespace engine

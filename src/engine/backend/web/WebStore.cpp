/*
 * Hooks the store's save callback to start the page's copy to IndexedDB.
 */
#include "engine/backend/web/WebStore.h"

#include <emscripten.h>

#include "engine/core/Store.h"

namespace engine {

void WebStore::CopySavesToIndexedDB() {
  Store::SetOnSaved([](const std::string&) { EM_ASM({ feastCopySaveToIndexedDB(); }); });
}

}  // namespace engine

#include "engine/backend/web/WebPlatform.h"

#include <emscripten.h>

namespace engine {

namespace {
// Copies the data folder to IndexedDB (one copy at a time; see WebPlatform.js).
void CopyToIndexedDB(const std::string& path) {
  if (path.rfind(std::string(WebPlatform::kDataDir) + "/", 0) == 0) EM_ASM({ feastCopySaveToIndexedDB(); });
}
}  // namespace

void WebPlatform::Vibrate(int milliseconds) {
  EM_ASM({ if (navigator.vibrate) navigator.vibrate($0); }, milliseconds);
}

bool WebPlatform::ReplaceFile(const std::string& path, const std::string& text) {
  if (!Platform::ReplaceFile(path, text)) return false;
  CopyToIndexedDB(path);
  return true;
}

bool WebPlatform::AppendToFile(const std::string& path, const std::string& text) {
  if (!Platform::AppendToFile(path, text)) return false;
  CopyToIndexedDB(path);
  return true;
}

}  // namespace engine

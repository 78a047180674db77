// The web: the page's own box (packaging/web/page.js, its showMessageBox), not the browser's
// alert, which SDL would use.
#include <emscripten.h>

#include "application/message_box.h"

// NOLINTBEGIN: the JavaScript side, as emscripten declares it.
// clang-format off
EM_JS(int, ShowPageMessageBox, (int IsError, const char* Title, const char* Text), {
  if (typeof Module['showMessageBox'] !== 'function') {
    return 0;
  }
  Module['showMessageBox'](UTF8ToString(Title), UTF8ToString(Text), IsError !== 0);
  return 1;
});
// clang-format on
// NOLINTEND

bool ShowMessageBox(TMessageBoxKind Kind, const std::string& Title, const std::string& Text) {
  return ShowPageMessageBox(Kind == TMessageBoxKind::Error ? 1 : 0, Title.c_str(), Text.c_str()) !=
         0;
}

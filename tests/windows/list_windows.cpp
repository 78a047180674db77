// list_windows: prints the visible top-level windows, one a line, as
// "WIDTHxHEIGHT+LEFT+TOP<tab>CAPTION": the client area in screen coordinates and the caption in
// UTF-8. The Windows smoke test runs it under Wine beside the game to see the game's window as
// Windows sees it; the X window around it also holds the frame that Wine draws.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& Text) {
  const int Length = static_cast<int>(Text.size());
  const int Size =
      WideCharToMultiByte(CP_UTF8, 0, Text.data(), Length, nullptr, 0, nullptr, nullptr);
  std::string Result(static_cast<std::size_t>(Size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), Length, Result.data(), Size, nullptr, nullptr);
  return Result;
}

BOOL CALLBACK ListWindow(HWND Window, LPARAM /*Unused*/) {
  RECT Client;
  POINT Origin{0, 0};
  if (IsWindowVisible(Window) == FALSE || GetClientRect(Window, &Client) == FALSE ||
      ClientToScreen(Window, &Origin) == FALSE) {
    return TRUE;
  }
  std::wstring Caption(static_cast<std::size_t>(GetWindowTextLengthW(Window)) + 1, L'\0');
  Caption.resize(static_cast<std::size_t>(
      GetWindowTextW(Window, Caption.data(), static_cast<int>(Caption.size()))));
  std::printf("%ldx%ld+%ld+%ld\t%s\n", Client.right - Client.left, Client.bottom - Client.top,
              Origin.x, Origin.y, Utf8(Caption).c_str());
  return TRUE;
}

}  // namespace

int main() { return EnumWindows(ListWindow, 0) != FALSE ? 0 : 1; }

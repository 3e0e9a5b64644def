#include "win/Control.h"

#include <stdexcept>

#include "rtl/Unicode.h"

namespace win {

void Control::Create(HWND parent, int id, const char* className, const char* text, DWORD style, DWORD exStyle,
                     Bounds designBounds, bool unicode) {
  const Bounds b = Scale(designBounds);
  const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
  if (unicode)
    handle_ = CreateWindowExW(exStyle, WidePath(className).c_str(), text ? WidePath(text).c_str() : nullptr,
                              WS_CHILD | WS_VISIBLE | style, b.left, b.top, b.width, b.height, parent, menu,
                              GetModuleHandleW(nullptr), nullptr);
  else
    handle_ = CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, b.left, b.top, b.width,
                              b.height, parent, menu, GetModuleHandleA(nullptr), nullptr);
  if (!handle_) throw std::runtime_error(std::string("Cannot create control ") + className);
}

void Control::SetUnicodeText(const std::string& text) { SetWindowTextW(handle_, WidePath(text).c_str()); }

std::string Control::Text() const {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(handle_)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(handle_, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace win

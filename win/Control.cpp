#include "win/Control.h"

#include <stdexcept>

namespace win {

void Control::Create(HWND parent, int id, const char* className, const char* text, DWORD style, DWORD exStyle,
                     Bounds designBounds) {
  const Bounds b = Scale(designBounds);
  handle_ = CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, b.left, b.top, b.width, b.height,
                            parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                            nullptr);
  if (!handle_) throw std::runtime_error(std::string("Cannot create control ") + className);
}

std::string Control::Text() const {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(handle_)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(handle_, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace win

// The subclassing calls of the common controls, taken from the library the
// application loaded (it is not imported; see Application::Initialize).
// They keep a chain of subclasses per window, so that ours and those of the
// controls themselves (the tooltips subclass the tools) stay independent.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace win {

struct Subclassing {
  decltype(&::SetWindowSubclass) set;
  decltype(&::GetWindowSubclass) get;
  decltype(&::RemoveWindowSubclass) remove;
  decltype(&::DefSubclassProc) next;
};

// Raises std::runtime_error when the library has them not.
const Subclassing& Subclass();

}  // namespace win

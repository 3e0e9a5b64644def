// A function of a Windows system DLL that the program needs only when the
// user asks for it (the open-file dialog, the shell). Loading the DLL on
// first use keeps it, and everything it pulls in, out of the start-up.
// Only the system folder is searched, never the current one, which is the
// folder of the user's images.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace win {

template <class Function>
Function SystemFunction(const char* dll, const char* name) {
  HMODULE module = LoadLibraryExA(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  FARPROC function = module ? GetProcAddress(module, name) : nullptr;
  if (!function) throw std::runtime_error(std::string("Cannot load ") + name + " from " + dll);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(function));
}

}  // namespace win

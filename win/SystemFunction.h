// Windows system DLLs, loaded from the system folder only. The program runs
// inside folders of downloaded files, and its own file often lies among
// them: a DLL of a system name planted there must never be loaded.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace win {

// Makes the system folder the only place the process's later DLL loads
// search, where the system can do so (Windows 8, or Windows 7 with update
// KB2533623). Call first thing, before any DLL beyond the imports loads.
void RestrictDllSearch();

// Loads a system DLL by name from the system folder; nullptr on failure.
HMODULE LoadSystemLibrary(const char* dll);

// Loads a system DLL that the program needs only when the user asks for it
// (the open-file dialog, the shell), together with the DLLs that such
// system DLLs load late, on first use: some loaders look for those beside
// the program first, but take one of the same name that is loaded already.
HMODULE LoadOnDemandLibrary(const char* dll);

// A function of such a DLL. Loading the DLL on first use keeps it, and
// everything it pulls in, out of the start-up.
template <class Function>
Function SystemFunction(const char* dll, const char* name) {
  HMODULE module = LoadOnDemandLibrary(dll);
  FARPROC function = module ? GetProcAddress(module, name) : nullptr;
  if (!function) throw std::runtime_error(std::string("Cannot load ") + name + " from " + dll);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(function));
}

}  // namespace win

// Prints the memory counters of the process that owns the first visible
// top-level window of a class, as Windows reports them to any other program:
//   memory CLASS   ->  {"pid":..,"peak_working_set":..,"working_set":..,"private":..,"peak_pagefile":..}
// Sizes in bytes. Exit status 1 when no such window is open.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>

namespace {

struct Search {
  const char* className;
  HWND found;
};

BOOL CALLBACK Look(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<Search*>(p);
  char name[256] = {};
  GetClassNameA(h, name, sizeof name);
  if (std::strcmp(name, s->className) != 0 || !IsWindowVisible(h)) return TRUE;
  s->found = h;
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: memory CLASS\n", stderr);
    return 2;
  }
  Search search{argv[1], nullptr};
  EnumWindows(Look, reinterpret_cast<LPARAM>(&search));
  HWND window = search.found;
  if (!window) {
    std::puts("{\"found\":false}");
    return 1;
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!process || !GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
    std::printf("{\"found\":true,\"pid\":%lu,\"error\":%lu}\n", pid, GetLastError());
    return 1;
  }
  std::printf("{\"found\":true,\"pid\":%lu,\"peak_working_set\":%lu,\"working_set\":%lu,\"private\":%lu,"
              "\"peak_pagefile\":%lu}\n",
              pid, (unsigned long)counters.PeakWorkingSetSize, (unsigned long)counters.WorkingSetSize,
              (unsigned long)counters.PrivateUsage, (unsigned long)counters.PeakPagefileUsage);
  CloseHandle(process);
  return 0;
}

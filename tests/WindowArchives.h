// The folder of images and archives that make-window-archives.py writes at
// build time (its docstring lists what it holds), for the browsing and
// window tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

inline std::filesystem::path WindowArchives() {
  std::string dir = SK_WINDOW_ARCHIVES;
#ifdef _WIN32
  // The build passes a host path; under Wine the host's root is drive Z:.
  if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
#endif
  return std::filesystem::path(dir);
}

// Copies the folder `packs` (or `plain`) of the fixtures to `to`.
inline void CopyWindowArchives(const std::filesystem::path& to, const char* part = "packs") {
  std::filesystem::create_directories(to);
  std::filesystem::copy(WindowArchives() / part, to,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// In a test body: ends the test, skipped or failed (under CI=true), when
// the build could not make the fixtures.
#define SK_NEEDS_WINDOW_ARCHIVES()                                                                       \
  do {                                                                                                   \
    if (!std::filesystem::exists(WindowArchives() / "missing.txt") &&                                    \
        std::filesystem::exists(WindowArchives() / "packs" / "g.d64"))                                   \
      break;                                                                                             \
    const char* ci = std::getenv("CI");                                                                  \
    if (ci && std::strcmp(ci, "true") == 0) FAIL() << "no window archives at " << WindowArchives().string(); \
    GTEST_SKIP() << "no window archives (cc1541, zip, gzip) at " << WindowArchives().string();           \
  } while (false)

// What the native benches that run the lister share: timing, failing,
// running one lister process, and the summary of a series of rounds.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

[[noreturn]] inline void Die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

inline double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs one process with `args` (args[0] the program) to its end and gives
// the seconds it took; with `quiet` its stdout goes to /dev/null. A process
// that fails ends the bench: a figure of a failed run would mean nothing.
inline double TimeProcess(std::vector<std::string> args, bool quiet) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) Die(args[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const double t = Seconds(std::chrono::steady_clock::now() - t0);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed on the tree\n", args[0].c_str());
    std::exit(1);
  }
  return t;
}

struct Stats {
  double median, low, high;  // the median and the quartiles
};

inline Stats Summary(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const auto at = [&](double q) { return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)]; };
  return {at(0.5), at(0.25), at(0.75)};
}

}  // namespace bench

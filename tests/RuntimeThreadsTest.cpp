// The viewer's own POSIX thread functions (win/RuntimeThreads.cpp), under
// what the C++ runtime asks of them when several threads work at once:
// exceptions thrown and caught on each (the unwinder's once-only set-up and
// locks, each thread's own exception stack), a local static made by the
// first of many threads to come, std::mutex with std::condition_variable,
// and the values of `thread_local` ended with their thread. This program
// links them instead of the threads library, as Sektorskop.exe does; and
// so it has no GoogleTest, whose clock would bring that library in.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/Thread.h"

namespace {

constexpr int kThreads = 8;

int failures = 0;
void Expect(bool holds, const char* what) {
  if (holds) return;
  std::printf("FAILED: %s\n", what);
  ++failures;
}

// Runs `work(i)` on kThreads threads at once and waits for them all.
void OnThreads(const std::function<void(int)>& work) {
  std::vector<std::function<void()>> waits;
  for (int i = 0; i < kThreads; ++i) {
    std::function<void()> wait = RunOnThread([&work, i] { work(i); });
    Expect(static_cast<bool>(wait), "a thread is had");
    if (!wait) continue;
    waits.push_back(std::move(wait));
  }
  for (auto& wait : waits) wait();
}

std::atomic<int> made{0};
std::atomic<int> ended{0};

struct Counted {
  Counted() { ++made; }
  ~Counted() { ++ended; }
  int uses = 0;
};
thread_local Counted perThread;

int SlowlyMade() {
  static const int value = [] {
    ++made;
    Sleep(20);  // long enough for the others to come and wait
    return 42;
  }();
  return value;
}

void ExceptionsOnManyThreadsAtOnceEachCaughtWhereThrown() {
  std::atomic<int> caught{0};
  OnThreads([&caught](int i) {
    for (int k = 0; k < 500; ++k) {
      try {
        throw std::runtime_error(std::to_string(i * 1000 + k));
      } catch (const std::runtime_error& e) {
        if (e.what() == std::to_string(i * 1000 + k)) ++caught;
      }
    }
  });
  Expect(caught == kThreads * 500, "each exception caught where thrown");
}

void ALocalStaticIsMadeOnceForAllThreads() {
  made = 0;
  std::atomic<int> right{0};
  OnThreads([&right](int) {
    if (SlowlyMade() == 42) ++right;
  });
  Expect(made == 1, "a local static made once");
  Expect(right == kThreads, "and seen made by every thread");
}

void AMutexAndAConditionBetweenThreads() {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  bool seenAll = false;
  std::function<void()> waiter = RunOnThread([&] {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return count == kThreads * 1000; });
    seenAll = true;
  });
  Expect(static_cast<bool>(waiter), "the waiter's thread is had");
  if (!waiter) return;
  OnThreads([&](int) {
    for (int k = 0; k < 1000; ++k) {
      std::lock_guard<std::mutex> lock(mutex);
      ++count;
      changed.notify_all();
    }
  });
  waiter();
  Expect(count == kThreads * 1000, "no count lost under the lock");
  Expect(seenAll, "the waiter woken at the last count");
}

void EachThreadsOwnValuesEndWithIt() {
  made = 0;
  ended = 0;
  OnThreads([](int i) { perThread.uses += i; });
  Expect(made == kThreads, "a thread_local made on each thread");
  Expect(ended == kThreads, "and ended with its thread");
}

}  // namespace

int main() {
  ExceptionsOnManyThreadsAtOnceEachCaughtWhereThrown();
  ALocalStaticIsMadeOnceForAllThreads();
  AMutexAndAConditionBetweenThreads();
  EachThreadsOwnValuesEndWithIt();
  std::printf(failures ? "%d failed\n" : "all passed\n", failures);
  return failures ? 1 : 0;
}

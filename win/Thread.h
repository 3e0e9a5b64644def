// Work on a thread of its own, for what would keep the window from showing.
#pragma once

#include <functional>

namespace win {

// Starts `work` on a new thread and returns what waits for it to end (once).
// When no thread can be had, nothing runs and nothing is returned. The work
// must not let an exception out.
std::function<void()> RunOnThread(std::function<void()> work);

}  // namespace win

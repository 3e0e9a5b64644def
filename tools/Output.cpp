#include "tools/Output.h"

#include <cstdio>


Output::Output() {
  outConsole_ = IsConsole(stdout);
  errConsole_ = IsConsole(stderr);
  buffer_.reserve(kFlushAt + 4096);
}

Output::~Output() { WriteBuffer(); }

void Output::WriteBuffer() {
  if (buffer_.empty()) return;
  if (!failed_ && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) failed_ = true;
  buffer_.clear();
}

void Output::Text(std::string_view utf8) {
  if (!outConsole_) {
    Bytes(utf8);
    return;
  }
  WriteBuffer();
  if (failed_) return;
  if (std::fflush(stdout) != 0 || !WriteConsoleText(stdout, utf8)) failed_ = true;
}

void Output::Error(std::string_view utf8) {
  WriteBuffer();
  std::fflush(stdout);
  if (errConsole_) {
    WriteConsoleText(stderr, utf8);
  } else {
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);  // Windows' C runtime buffers stderr when it is a file
  }
}

bool Output::Finish() {
  WriteBuffer();
  return std::fflush(stdout) == 0 && !std::ferror(stdout) && !failed_;
}

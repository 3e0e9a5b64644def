#include "tools/Output.h"

#include <algorithm>
#include <cstdio>

#include "image/DisplayText.h"

Output::Output() {
  outConsole_ = IsConsole(stdout);
  errConsole_ = IsConsole(stderr);
  Grow(0);
}

Output::~Output() { WriteBuffer(); }

void Output::Grow(std::size_t n) {
  // Room for what is gathered up to the flush and a large image's lines
  // after it, once; more only for what is larger still.
  const std::size_t capacity = std::max(size_ + n, kFlushAt + (1 << 16));
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (size_) std::memcpy(grown.get(), buffer_.get(), size_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

void Output::WriteBuffer() {
  if (size_ == 0) return;
  if (!failed_ && !WriteStdout(buffer_.get(), size_)) failed_ = true;
  size_ = 0;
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

void Output::Failure(std::string_view path, std::string_view message) {
  std::string line;
  AppendPathText(line, path);
  line += ": ";
  line += message;
  line += '\n';
  Error(line);
}

bool Output::Finish() {
  WriteBuffer();
  return std::fflush(stdout) == 0 && !std::ferror(stdout) && !failed_;
}

// The lister's stdout and stderr. Listing bytes are gathered and written in
// large pieces; texts (UTF-8: paths, JSON lines, error lines) reach a
// Windows console as UTF-16, so that every name shows whatever the console's
// code page, and go everywhere else as their bytes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class Output {
 public:
  Output();
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Bytes of a listing, written as they are.
  void Bytes(std::string_view bytes) {
    if (failed_) return;
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushAt) WriteBuffer();
  }
  // UTF-8 text for stdout.
  void Text(std::string_view utf8);
  // UTF-8 text for stderr. What was listed before it is written first, so
  // that with both streams in one file the error stands where it happened.
  void Error(std::string_view utf8);
  // Whether a write to stdout failed (a full disk, a pipe whose reader has
  // gone): nothing more is written there then.
  bool Failed() const { return failed_; }
  // Writes out what is gathered; false when stdout could not take it all.
  bool Finish();

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;
  void WriteBuffer();
  std::string buffer_;
  bool outConsole_ = false, errConsole_ = false;
  bool failed_ = false;
};

// The platform's part (Output_posix.cpp, Output_win.cpp): whether a stream
// is a console that takes UTF-16, and writing UTF-8 text to one (false when
// the console took not all of it); whether a stream is a terminal.
bool IsConsole(std::FILE* stream);
bool WriteConsoleText(std::FILE* stream, std::string_view utf8);
bool IsTerminal(std::FILE* stream);

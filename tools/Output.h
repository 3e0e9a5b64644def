// The lister's stdout and stderr. Listing bytes are gathered and written in
// large pieces; texts (UTF-8: paths, JSON lines, error lines) reach a
// Windows console as UTF-16, so that every name shows whatever the console's
// code page, and go everywhere else as their bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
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
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    Commit(bytes.size());
  }
  // Room for up to n bytes at the end of what is gathered for stdout, to be
  // written in place and then handed over by Commit; what is not committed
  // is not written. For bytes, and for text where InPlaceText holds.
  char* Room(std::size_t n) {
    if (size_ + n > capacity_) Grow(n);
    return buffer_.get() + size_;
  }
  void Commit(std::size_t n) {
    size_ = failed_ ? 0 : size_ + n;
    if (size_ >= kFlushAt) WriteBuffer();
  }
  // Whether text for stdout may be written in place (as bytes): stdout is
  // no console that takes UTF-16.
  bool InPlaceText() const { return !outConsole_; }
  // UTF-8 text for stdout.
  void Text(std::string_view utf8);
  // UTF-8 text for stderr. What was listed before it is written first, so
  // that with both streams in one file the error stands where it happened.
  void Error(std::string_view utf8);
  // A failure's line for stderr: "PATH: MESSAGE", the path as
  // AppendPathText writes it.
  void Failure(std::string_view path, std::string_view message);
  // Whether a write to stdout failed (a full disk, a pipe whose reader has
  // gone): nothing more is written there then.
  bool Failed() const { return failed_; }
  // Writes out what is gathered; false when stdout could not take it all.
  bool Finish();

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;
  void WriteBuffer();
  void Grow(std::size_t n);
  // Not a string: room that is written in place is never cleared first.
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0, capacity_ = 0;
  bool outConsole_ = false, errConsole_ = false;
  bool failed_ = false;
};

// A console takes UTF-16 text in pieces of at most kConsolePiece units. The
// size of the next piece of the `left` units at `units`: all of them where
// they fit, else the most that fit, one fewer where the piece would end
// between the two halves of a surrogate pair.
inline constexpr std::size_t kConsolePiece = 8192;
template <class Unit>
constexpr std::size_t ConsolePiece(const Unit* units, std::size_t left, std::size_t most = kConsolePiece) {
  if (left <= most) return left;
  const auto last = static_cast<std::uint32_t>(units[most - 1]);
  return last >= 0xD800 && last <= 0xDBFF ? most - 1 : most;
}

// The platform's part (Output_posix.cpp, Output_win.cpp): writing bytes to
// stdout (false when not all were taken), after what its stream holds;
// whether a stream is a console that takes UTF-16, and writing UTF-8 text
// to one (false when the console took not all of it); whether a stream is
// a terminal.
bool WriteStdout(const char* bytes, std::size_t n);
bool IsConsole(std::FILE* stream);
bool WriteConsoleText(std::FILE* stream, std::string_view utf8);
bool IsTerminal(std::FILE* stream);

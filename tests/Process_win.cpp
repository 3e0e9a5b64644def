#include <windows.h>

#include <filesystem>

#include "rtl/Unicode.h"
#include "tests/Process.h"

namespace {
// One argument as the C runtime's command-line split reads it back:
// quoted, with backslashes doubled only where a quote follows them.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

HANDLE OpenForChild(const std::wstring& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The program's path as Windows takes it, and its command line.
std::string ExePath(const std::string& program) {
  // A build path from the host is a Unix one: under Wine drive Z: is its root.
  std::string exe = program;
  if (!exe.empty() && exe[0] == '/') {
    exe = "Z:" + exe;
    for (char& c : exe)
      if (c == '/') c = '\\';
  }
  return exe;
}

std::wstring CommandLine(const std::string& exe, const std::vector<std::string>& args) {
  std::wstring line;
  AppendQuoted(line, WidePath(exe));
  for (const std::string& a : args) {
    line += L' ';
    AppendQuoted(line, WidePath(a));
  }
  return line;
}

// Runs the program with the given streams and gives its exit status, or -1.
int Run(const std::string& exe, std::wstring line, HANDLE out, HANDLE err) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  int status = -1;
  if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
      CreateProcessW(WidePath(exe).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return status;
}
}  // namespace

ProcessOutcome RunProcess(const std::string& program, const std::vector<std::string>& args, bool merged) {
  const std::string exe = ExePath(program);
  const std::wstring line = CommandLine(exe, args);
  const auto stem = StreamFileStem();
  const std::filesystem::path outPath = stem.wstring() + L".out", errPath = stem.wstring() + L".err";
  HANDLE out = OpenForChild(outPath.wstring());
  HANDLE err = merged ? out : OpenForChild(errPath.wstring());
  ProcessOutcome outcome;
  outcome.status = Run(exe, line, out, err);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (!merged && err != INVALID_HANDLE_VALUE) CloseHandle(err);
  outcome.out = SlurpAndRemove(outPath);
  if (!merged) outcome.err = SlurpAndRemove(errPath);
  return outcome;
}

ProcessOutcome RunProcessFailingStdout(const std::string& program, const std::vector<std::string>& args,
                                       FailingStdout sink) {
  ProcessOutcome outcome;
  if (sink != FailingStdout::BrokenPipe) return outcome;  // no full disk to hand
  const std::string exe = ExePath(program);
  const std::filesystem::path errPath = StreamFileStem().wstring() + L".err";
  // The pipe's reader is gone before the program starts.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE reader = nullptr, writer = nullptr;
  if (!CreatePipe(&reader, &writer, &inherit, 0)) return outcome;
  CloseHandle(reader);
  HANDLE err = OpenForChild(errPath.wstring());
  outcome.status = Run(exe, CommandLine(exe, args), writer, err);
  CloseHandle(writer);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  outcome.err = SlurpAndRemove(errPath);
  return outcome;
}

ProcessOutcome RunProcessWithStdout(const std::string& program, const std::vector<std::string>& args, void* out) {
  const std::string exe = ExePath(program);
  const std::filesystem::path errPath = StreamFileStem().wstring() + L".err";
  HANDLE err = OpenForChild(errPath.wstring());
  ProcessOutcome outcome;
  outcome.status = Run(exe, CommandLine(exe, args), static_cast<HANDLE>(out), err);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  outcome.err = SlurpAndRemove(errPath);
  return outcome;
}

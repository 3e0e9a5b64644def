#include "browse/CommandLine.h"

#include <cstddef>
#include <utility>

#include "archive/Archive.h"
#include "browse/BrowsePlatform.h"
#include "image/Formats.h"

namespace {
bool StartsWithDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Whether a path is taken from the current directory: it starts neither at
// a root (\x, \\server\share) nor with a drive (C:).
bool IsRelative(std::string_view path) {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return false;
  return !StartsWithDrive(path);
}

std::string JoinPath(const std::string& folder, const std::string& rest) {
  if (folder.empty()) return rest;
  return folder.back() == '\\' || folder.back() == '/' ? folder + rest : folder + '\\' + rest;
}

// Where the last extension of an image or an archive in the text starts
// (its dot), in any letter case, and its length, the dot's included
// (".d64", ".prg", ".p00", ".zip", ".d6z" four, ".gz" three); npos when it
// holds none. The extension need not end the text: "x.d64 extra" holds one.
std::size_t LastImageExtension(std::string_view text, std::size_t& size) {
  for (std::size_t end = text.size(); end > 0;) {
    const std::size_t dot = text.rfind('.', end - 1);
    if (dot == std::string_view::npos) break;
    for (const std::size_t n : {std::size_t{4}, std::size_t{3}}) {
      const std::string_view extension = text.substr(dot, n);
      if (extension.size() == n && (IsImageName(extension) || archive::IsArchiveName(extension))) {
        size = n;
        return dot;
      }
    }
    end = dot;
  }
  return std::string_view::npos;
}

bool IsSeparator(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 1 && byte <= ' ';
}
}  // namespace

std::string FolderText(std::string folder) {
  if (folder.empty() || (folder.size() == 2 && StartsWithDrive(folder))) folder += '\\';
  return folder;
}

bool BrowsePlatform::ResolvePath(std::string& path) {
  if (IsRelative(path) && path.find('\\') != std::string::npos) path = JoinPath(CurrentDirectory(), path);
  return false;
}

std::vector<std::string> SplitCommandLine(std::string_view raw) {
  // The text ends at its first zero byte, as a C string would.
  if (const auto zero = raw.find('\0'); zero != std::string_view::npos) raw = raw.substr(0, zero);
  std::vector<std::string> params;
  std::size_t i = 0;
  for (;;) {
    // Separators, and empty quote pairs, between parameters give nothing.
    for (;;) {
      while (i < raw.size() && IsSeparator(raw[i])) ++i;
      if (i + 1 < raw.size() && raw[i] == '"' && raw[i + 1] == '"')
        i += 2;
      else
        break;
    }
    if (i >= raw.size()) break;
    std::string param;
    while (i < raw.size() && !IsSeparator(raw[i])) {
      if (raw[i] == '"') {
        ++i;
        while (i < raw.size() && raw[i] != '"') param += raw[i++];
        if (i < raw.size()) ++i;  // the closing quote
      } else {
        param += raw[i++];
      }
    }
    params.push_back(std::move(param));
  }
  return params;
}

CommandLineImage EnterImageFolder(BrowsePlatform& platform, const std::vector<std::string>& params) {
  // The shell may pass a path with spaces as several parameters; joining
  // them with single spaces rebuilds it, with one space more at the end,
  // which is no part of the name.
  std::string path;
  for (std::size_t i = 1; i < params.size(); ++i) path += params[i] + ' ';
  path.pop_back();
  // Resolved before anything moves: a relative path names a place from the
  // start folder, and every form of a path (forward slashes, a drive's
  // current directory, short names) comes to the one that the folder's
  // listing holds.
  const bool found = platform.ResolvePath(path);
  const std::string commandPath = path + ' ';
  const std::size_t length = commandPath.size();

  // The extension is the one that ends the path: a folder's name may hold
  // ".d64" too.
  std::size_t extensionSize = 0;
  const std::size_t dot = LastImageExtension(commandPath, extensionSize);
  const std::size_t slash =
      (dot == std::string::npos || dot == 0) ? std::string::npos : commandPath.rfind('\\', dot - 1);

  std::string folder;
  bool changeFolder = true;
  std::string name;
  if (slash != std::string::npos && !found) {
    // n is the distance from the backslash to the extension's dot. The cuts
    // count from the end of the text: they take the folder and the name right
    // when the path is all the command line holds and ends in the extension
    // (of extensionSize characters, the dot's included).
    const std::size_t n = dot - slash;
    folder = commandPath.substr(0, length - (n + extensionSize + 1));
    name = commandPath.substr(length - (n + extensionSize), n + extensionSize - 1);
  } else {
    // An image that is there (its name may go on after the extension, as in
    // "a.d64."), or a path without an extension after a backslash: the path
    // is split at its last backslash, if any.
    const std::size_t last = path.rfind('\\');
    if (last == std::string::npos) {
      changeFolder = false;
      name = path;
    } else {
      folder = path.substr(0, last);
      name = path.substr(last + 1);
    }
  }

  if (changeFolder) platform.ChangeDirectory(FolderText(folder));
  return {path, commandPath, name};
}

#include "tools/Lister.h"

#include <exception>

#include "image/DisplayText.h"
#include "image/ShowImage.h"
#include "rtl/Errors.h"
#include "rtl/Folder.h"
#include "rtl/Unicode.h"
#include "tools/FolderWalk.h"
#include "tools/JsonLine.h"
#include "tools/Output.h"

const char* const kListerUsage =
    "usage: sektorskop-list [-r] [--utf8 | --petscii] [--json] [--] PATH...\n"
    "Prints the caption line and the directory lines of each D64 image as the\n"
    "viewer shows them: raw bytes to a file or pipe, or with --utf8 (the default\n"
    "on a terminal) the bytes of code page 1250 written as UTF-8 (the 0xA0 fill\n"
    "bytes as spaces, control bytes as visible symbols), or with --petscii names,\n"
    "disk name and ID as the C64 shows them.\n"
    "A PATH that is a folder lists its *.d64 images in name order; -r (or\n"
    "--recursive) also its subfolders, each after the folder's images. With\n"
    "more than one PATH, or a folder, a line \"==> PATH <==\" comes before each\n"
    "image. In every line a path shows control bytes as visible symbols, and C1\n"
    "and bidirectional controls and bytes that are no UTF-8 as U+FFFD.\n"
    "--json writes one JSON object per image per line instead.\n"
    "Exit status 1 when an image or a folder could not be read or the output\n"
    "could not be written, 2 for a wrong command line.\n";

bool ParseListerArguments(const std::vector<std::string>& args, ListerOptions& options, std::string& message,
                          bool& help) {
  help = false;
  bool optionsEnd = false;
  std::string formOption;  // the one that gave options.form
  for (const std::string& arg : args) {
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      options.paths.push_back(arg);  // "-" and "" are paths too
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--utf8" || arg == "--petscii") {
      if (!formOption.empty() && formOption != arg) {
        message = "sektorskop-list: " + formOption + " and " + arg + " cannot be used together\n" + kListerUsage;
        return false;
      }
      formOption = arg;
      options.form = arg == "--utf8" ? TextForm::Utf8 : TextForm::Petscii;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "-r" || arg == "--recursive") {
      options.recursive = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
      message = kListerUsage;
      return false;
    } else {
      message = "sektorskop-list: unknown option " + arg + "\n" + kListerUsage;
      return false;
    }
  }
  if (options.paths.empty()) {
    message = kListerUsage;
    return false;
  }
  return true;
}

void AppendPathText(std::string& out, std::string_view path) {
  constexpr Utf8Char kReplacement = EncodeUtf8(0xFFFD);
  for (std::size_t at = 0; at < path.size();) {
    std::size_t run = at;
    while (run < path.size() && static_cast<unsigned char>(path[run]) >= 0x20 && static_cast<unsigned char>(path[run]) < 0x7F)
      ++run;
    out.append(path, at, run - at);
    if (run == path.size()) break;
    at = run;
    const auto b = static_cast<unsigned char>(path[at]);
    if (b < 0x80) {
      const Utf8Char picture = EncodeUtf8(ControlPicture(b));
      out.append(picture.bytes, picture.size);
      ++at;
      continue;
    }
    const std::size_t n = Utf8SequenceLength(path, at);
    if (n == 0 || IsC1OrBidiControl(Utf8CodePoint(path, at, n)))
      out.append(kReplacement.bytes, kReplacement.size);
    else
      out.append(path, at, n);
    at += n == 0 ? 1 : n;
  }
}

namespace {

// The line before each image's lines when there may be more than one:
// "==> PATH <==", the path as AppendPathText writes it.
void AppendPathLine(std::string& out, const std::string& path) {
  out += "==> ";
  AppendPathText(out, path);
  out += " <==\n";
}

class Lister : public FolderVisitor {
 public:
  Lister(const ListerOptions& options, bool pathLines)
      : options_(options),
        form_(options.form ? *options.form : IsTerminal(stdout) ? TextForm::Utf8 : TextForm::Raw),
        pathLines_(pathLines && !options.json),
        surface_(record_, options.json ? nullptr : &text_, form_, options.json) {}

  // Lists one image, shown by `path` and opened by `openPath`; false once
  // the listing cannot be written on.
  bool Image(const std::string& path, const std::string& openPath) override {
    record_.Clear();
    text_.clear();
    if (pathLines_) {
      AppendPathLine(text_, path);
      out_.Text(text_);
      text_.clear();
    }
    try {
      // An empty name would be passed over in silence by the viewer; here it
      // is a file that cannot be found.
      if (path.empty()) throw EInOutError(ioFileNotFound);
      ShowImage(surface_, openPath);
    } catch (const std::exception& e) {
      record_.failed = true;
      record_.error = ErrorBoxText(e.what());
    }
    if (options_.json) {
      AppendImageJson(text_, path, record_, form_);
      out_.Text(text_);
    } else if (form_ == TextForm::Raw) {
      out_.Bytes(text_);
    } else {
      out_.Text(text_);
    }
    if (record_.failed) Fail(path, record_.error);
    return !out_.Failed();
  }
  bool Image(const std::string& path) { return Image(path, path); }

  void FolderFailed(const std::string& path, const std::string& message) override { Fail(path, message); }
  bool Stopped() const { return out_.Failed(); }

  int Finish() {
    if (!out_.Finish()) {
      out_.Error("sektorskop-list: cannot write the listing\n");
      return kSomethingFailed;
    }
    return status_;
  }

 private:
  void Fail(const std::string& path, const std::string& message) {
    status_ = kSomethingFailed;
    std::string line;
    AppendPathText(line, path);
    line += ": " + message + "\n";
    out_.Error(line);
  }

  const ListerOptions& options_;
  TextForm form_;
  bool pathLines_;
  Output out_;
  ImageRecord record_;
  std::string text_;
  ListingSurface surface_;
  int status_ = kListed;
};

}  // namespace

int RunLister(const ListerOptions& options) {
  std::vector<bool> folders;
  bool anyFolder = false;
  for (const std::string& path : options.paths) {
    folders.push_back(IsFolder(path));
    anyFolder = anyFolder || folders.back();
  }
  // One image named alone is listed as it always was; with more, or a
  // folder, a line names each image before its lines.
  Lister lister(options, options.paths.size() > 1 || anyFolder);
  for (std::size_t i = 0; i < options.paths.size() && !lister.Stopped(); ++i) {
    if (folders[i])
      WalkFolder(options.paths[i], options.recursive, lister);
    else
      lister.Image(options.paths[i]);
  }
  return lister.Finish();
}

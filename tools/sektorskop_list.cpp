// sektorskop-list IMAGE...: prints the directory of each image as the viewer
// shows it, the caption line first, then one line per entry. Reads only.
//
// Exit status 0 when every image was read, 1 when any failed (its error
// text on stderr, after its path), 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "image/ShowImage.h"
#include "rtl/Errors.h"
#include "rtl/Unicode.h"
#include "tools/Cp1250.h"

namespace {

const char kUsage[] =
    "usage: sektorskop-list [--utf8] [--] IMAGE...\n"
    "Prints the caption line and the directory lines of each D64 image as the\n"
    "viewer shows them: raw bytes, or with --utf8 the bytes of code page 1250\n"
    "written as UTF-8 (the 0xA0 fill bytes as spaces).\n";

// The viewer's surface on stdout: the caption and the lines, each ended by a
// newline; clearing and the name label have no place in a listing.
class StdoutSurface : public ViewerSurface {
 public:
  explicit StdoutSurface(bool utf8) : utf8_(utf8) {}
  void ClearLines() override {}
  void AppendLine(const std::string& line) override { Put(line); }
  void SetCaption(const std::string& text) override { Put(text); }
  void SetLabel(const std::string&) override {}

 private:
  void Put(const std::string& text) {
    const std::string out = utf8_ ? Cp1250ToUtf8(text) + '\n' : text + '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  bool utf8_;
};

void Fail(const std::string& path, const std::string& message) {
  std::fflush(stdout);  // what was listed before the failure comes first
  const std::string text = path + ": " + ErrorBoxText(message) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

namespace {
// args[0] is the program; paths are UTF-8.
int Run(const std::vector<std::string>& args) {
#ifdef _WIN32
  // The bytes of the image go out unchanged: no CR added before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  bool utf8 = false;
  std::vector<std::string> images;
  bool options = true;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const char* arg = args[i].c_str();
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && std::strcmp(arg, "--utf8") == 0) {
      utf8 = true;
    } else if (options && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (options && arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "sektorskop-list: unknown option %s\n%s", arg, kUsage);
      return 2;
    } else {
      images.emplace_back(arg);
    }
  }
  if (images.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  StdoutSurface surface(utf8);
  int status = 0;
  for (const std::string& path : images) {
    try {
      // An empty name would be passed over in silence by the viewer; here it
      // is a file that cannot be found.
      if (path.empty()) throw EInOutError(ioFileNotFound);
      ShowImage(surface, path);
    } catch (const std::exception& e) {
      Fail(path, e.what());
      status = 1;
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("sektorskop-list: cannot write the listing\n", stderr);
    return 1;
  }
  return status;
}
}  // namespace

#ifdef _WIN32
// The arguments as Windows has them, so that no name is lost to the ANSI
// code page.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(NarrowPath(argv[i]));
  return Run(args);
}
#else
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv, argv + argc)); }
#endif

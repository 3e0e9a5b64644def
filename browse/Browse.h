// Image browsing: the folder's sorted image list, start-up from the command
// line, and the Open, Next and Back commands. Everything the commands need of
// the platform comes through BrowsePlatform, so tests drive them with fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browse/ImageNames.h"
#include "image/ViewerSurface.h"

class BrowsePlatform {
 public:
  virtual ~BrowsePlatform() = default;
  virtual ViewerSurface& Surface() = 0;
  // Names (no folder) of every entry of the current directory matching the
  // pattern, ignoring case, whatever its attributes (folders too), handed to
  // `each` a batch at a time while the listing goes on.
  virtual void FindFilesInBatches(const std::string& pattern,
                                  const std::function<void(std::vector<std::string>&&)>& each) = 0;
  // Raises EInOutError on failure.
  virtual void ChangeDirectory(const std::string& dir) = 0;
  // The current directory's full path; raises EInOutError on failure.
  virtual std::string CurrentDirectory() = 0;
  // A key whose byte order is the user locale's case-insensitive name order.
  virtual std::string SortKey(const std::string& name) = 0;
  // The same key, appended to a buffer of keys; a platform that can make it
  // there without a string of its own saves an allocation a name.
  virtual void AppendSortKey(const std::string& name, std::string& keys) { keys += SortKey(name); }
  // The open-file dialog; true with the chosen file's full path, false when cancelled.
  virtual bool ExecuteOpenDialog(std::string& chosenPath) = 0;
  // The information notice: title "Information", one OK button, modal.
  virtual void ShowNotice(const std::string& text) = 0;
  // Whether a path (or a name in the current directory) is a folder.
  virtual bool IsFolder(const std::string& /*path*/) { return false; }
  // An image path from the command line as the system finds it: a full path
  // with backslashes between its parts, short (8.3) names made long. A name
  // that exists exactly as written keeps its trailing dots and spaces. Gives
  // whether something exists there. By default a relative path with a
  // folder in it is only put after the current directory, and nothing is
  // known to exist.
  virtual bool ResolvePath(std::string& path);
  // Starts `work` on a thread of its own, beside the calling one, and returns
  // what waits for it to end; gives nothing, and runs nothing, when there is
  // no such thread (the default). FindFilesInBatches and SortKey may then be
  // called from more than one thread, while the GUI thread reads images but
  // lists nothing and stays in the current directory.
  virtual std::function<void()> RunBeside(const std::function<void()>& /*work*/) { return {}; }
};

// Position of the shown image in ImageNames. Wider than 16 bits so that a
// folder of more than 65 535 images cannot wrap it; NotListed stands for the
// failed lookup.
using ImageIndex = std::uint32_t;
inline constexpr ImageIndex NotListed = 0xFFFFFFFFu;

extern std::unique_ptr<ImageNameList> ImageNames;
extern ImageIndex CurrentIndex;
extern std::string CurrentName;

// The process's parameters from its raw command line; [0] is the program.
std::vector<std::string> SplitCommandLine(std::string_view raw);

void FillImageNames(BrowsePlatform& platform, const std::string& pattern);

// The main window's first show: lists the folder and opens the first image.
// params are SplitCommandLine's result. The image's folder is listed beside
// the window (BrowsePlatform::RunBeside) while its image is shown; the
// commands below wait for that listing before they go on.
void FormShow(BrowsePlatform& platform, const std::vector<std::string>& params);
// Waits for the listing that start-up left running, if any, and puts it in
// place: ImageNames and CurrentIndex are then those of the image's folder.
void FinishStartListing();
// Stops that listing, if any, at its next batch and waits for it; nothing is
// put in place. A platform that may have started it calls this before it goes.
void EndStartListing();
void BitBtn2Click(BrowsePlatform& platform);  // Open
void BitBtn1Click(BrowsePlatform& platform);  // Next
void BitBtn3Click(BrowsePlatform& platform);  // Back

// A file dropped on the window opens as if it had been chosen in the
// open-file dialog (path is its full path). A dropped folder opens its first
// image in name order (the first listed name that is no folder); one without
// images changes nothing but raises EInOutError (file not found). Anything
// else (a name that does not end in ".d64", whatever its case) changes
// nothing and gives NotAnImageNotice.
void OpenDroppedFile(BrowsePlatform& platform, const std::string& path);
// F5: the current folder is listed again, as Open lists it, and the image on
// screen looked up in it again; nothing is read and nothing on screen
// changes. When that image is no longer listed (deleted, renamed), the
// position stands where its name would be: Next goes on to the name after
// it, Back to the one before. A folder that cannot be listed raises
// EInOutError and changes nothing.
void RefreshImageNames(BrowsePlatform& platform);

// The trailing space belongs to the notice users of the original program know: kept on purpose.
inline constexpr const char* LastImageNotice = "This is last .d64 file! ";
inline constexpr const char* FirstImageNotice = "This is first .d64 file!";
inline constexpr const char* NotAnImageNotice = "Only a .d64 file or a folder can be opened here.";

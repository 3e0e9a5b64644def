// The operations through which the viewer logic changes the main window.
#pragma once

#include <memory>
#include <string>

struct Disk;
class ImageSource;

class ViewerSurface {
 public:
  virtual ~ViewerSurface() = default;
  virtual void ClearLines() = 0;                          // empties the directory list
  virtual void AppendLine(const std::string& line) = 0;   // adds a line at the end of the list
  virtual void SetCaption(const std::string& text) = 0;   // the main window's caption
  virtual void SetLabel(const std::string& text) = 0;     // the name label under the list
  // The image whose lines come next: the path ShowImage was given, told just
  // before the list is cleared for them. A surface that goes back to the
  // image later (to read a file of it) keeps it; others ignore it.
  virtual void ShowingImage(const std::string& /*path*/) {}
  // The same for an image that is a member of the archive at archivePath,
  // told in its place: the member's name, and its bytes, which stay
  // readable while a surface holds them. By default the archive's path is
  // told as the image's.
  virtual void ShowingMember(const std::string& archivePath, const std::string& /*member*/,
                             const std::shared_ptr<ImageSource>& /*bytes*/) {
    ShowingImage(archivePath);
  }

  // The disk behind the lines, for a surface that shows more than the lines
  // (the C64 view). ShowImage calls it once per image,
  // after the last AppendLine: when the walk of the directory has ended, or,
  // when a read fails part-way through the directory, with what was read,
  // just before the failure is raised. It is not called when the image
  // fails to open or ends before its header. The disk lives only for the
  // call: a surface copies what it keeps. Nothing by default.
  virtual void ShowDisk(const Disk& disk) { static_cast<void>(disk); }
};

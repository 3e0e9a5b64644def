// The four operations through which the viewer logic changes the main window.
#pragma once

#include <string>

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
};

// A ViewerSurface that records what the logic put on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image/ShowImage.h"
#include "image/ViewerSurface.h"
#include "rtl/Errors.h"

class RecordingSurface : public ViewerSurface {
 public:
  void ClearLines() override {
    Lines.clear();
    ++Clears;
  }
  void AppendLine(const std::string& line) override { Lines.push_back(line); }
  void SetCaption(const std::string& text) override { Caption = text; }
  void SetLabel(const std::string& text) override { Label = text; }
  void ShowDisk(const Disk& disk) override {
    Shown = disk;
    ++Disks;
  }
  void ShowingImage(const std::string& path) override {
    ShownPath = path;
    Member.clear();
    MemberBytes.reset();
  }
  void ShowingMember(const std::string& archivePath, const std::string& member,
                     const std::shared_ptr<ImageSource>& bytes) override {
    ShownPath = archivePath;
    Member = member;
    MemberBytes = bytes;
  }

  std::vector<std::string> Lines;
  std::string Caption = "Sektorskop";
  std::string Label;
  int Clears = 0;
  Disk Shown;  // the disk shown last
  int Disks = 0;
  // The image shown last: its path (an archive's for a member), the
  // member's name and bytes.
  std::string ShownPath;
  std::string Member;
  std::shared_ptr<ImageSource> MemberBytes;
};

// Runs ShowImage and returns the failure message, or "" when it succeeded.
inline std::string Show(ViewerSurface& surface, const std::string& path) {
  try {
    ShowImage(surface, path);
    return "";
  } catch (const EInOutError& e) {
    return e.what();
  }
}

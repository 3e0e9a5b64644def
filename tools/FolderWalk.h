// The lister's walk through a folder, or a whole tree of them.
#pragma once

#include <string>
#include <vector>

#include "rtl/FileIO.h"

class FolderVisitor {
 public:
  virtual ~FolderVisitor() = default;
  // An image to list: the folder's path joined with the image's name, as
  // it is shown, the path to open it by (see OpenFolder::EntryPath) and what
  // the listing told of it (to hand to InFile). False stops the walk: the
  // listing cannot go on.
  virtual bool Image(const std::string& path, const std::string& openPath, ListedType kind) = 0;
  // A folder that could not be read, with the error box's text; the walk
  // goes on without it.
  virtual void FolderFailed(const std::string& path, const std::string& message) = 0;
};

// Visits the images of the folder at `root` (the names IsImageName takes:
// every format's extension in either letter case, as the viewer's list
// takes them, folders left out) in
// the viewer's name order. With `recursive`, each subfolder follows in name
// order with its own images and then its subfolders, depth first. A folder
// reached again, through a link or otherwise, is not entered a second time.
// Names that differ only in letter case (on systems where both can exist)
// are both visited, in byte order. The walk keeps its own list of folders
// still to visit, so no depth of tree can exhaust the stack, and opens each
// folder from the one it is in, so that no path grows too long for the
// system. It enters each folder while its images are visited and ends in
// the current directory it started in.
void WalkFolder(const std::string& root, bool recursive, FolderVisitor& visitor);

// Which of the paths named on the command line are folders (`folders`, one
// a path), and whether the output names each image in a path line: with
// more than one path, or a folder or an archive among them (their images
// and members are named). One image named alone is listed as it always was.
bool NamesEachImage(const std::vector<std::string>& paths, std::vector<bool>& folders);

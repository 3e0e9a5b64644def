// What a file view shows, from the disk model's files and their views.
#include "ui/FileView.h"

FileViewContent ReadFileView(const std::string& imagePath, std::size_t entry, CharSet set) {
  (void)imagePath;
  (void)set;
  FileViewContent content;
  content.title = "entry " + std::to_string(entry + 1);
  return content;
}

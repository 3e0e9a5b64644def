// What a file view shows, from the image's files and their views: the same
// lines as the lister's --view, and the name its --extract gives.
#include <vector>

#include "image/Disk.h"
#include "image/ImageFile.h"
#include "image/ImageSource.h"
#include "image/Picture.h"
#include "image/SaveName.h"
#include "ui/FileView.h"

namespace {
// An image up to this size is read in one go and its file followed in
// memory: one read instead of one a sector (a 200-block file's 200 reads
// took 2-12 ms under Wine, the whole image's one read well under one).
constexpr std::uint64_t kWholeImage = 4 << 20;

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string ViewedImage::Title() const {
  return member ? FileNameOf(path) + ": " + memberName : FileNameOf(path);
}

FileViewContent ReadFileView(const ViewedImage& image, const DiskEntry& entry) {
  FileViewContent content;
  content.entry = entry;
  if (image.member) {
    ImageFile(*image.member, image.memberName).ReadFile(entry, content.file);
  } else {
    FileSource file(image.path);
    const std::uint64_t size = file.Size();
    if (size <= kWholeImage) {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
      bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
      MemorySource memory(bytes);
      ImageFile(memory, image.path).ReadFile(entry, content.file);
    } else {
      ImageFile(file, image.path).ReadFile(entry, content.file);
    }
  }
  content.file.bytes.shrink_to_fit();  // the view holds it as long as it is open
  // A picture shows as the picture; a program that is no BASIC listing,
  // as its machine code.
  content.form = NaturalViewForm(content.entry, content.file);
  Picture picture;
  if (DecodePicture(content.file.bytes, picture)) {
    content.picture = std::move(picture);
  } else if (content.form == ViewForm::Hex && HasCode(content.entry, content.file)) {
    content.form = ViewForm::Code;
  }
  content.saveName = SuggestedFileName(content.entry);
  content.title = content.saveName + " - " + image.Title();
  content.image = image;
  return content;
}

FileViewContent ReadDirectoryView(const ViewedImage& image, const DiskEntry& entry, const std::string& place,
                                  std::exception_ptr& cut) {
  Disk partition;
  cut = nullptr;
  try {
    if (image.member) {
      ImageFile opened(*image.member, image.memberName);
      opened.ReadPartition(entry, partition);
    } else {
      ReadPartition(image.path, entry, partition);
    }
  } catch (const EInOutError&) {
    if (partition.end != DirectoryEnd::Cut) throw;
    cut = std::current_exception();
  }
  FileViewContent content;
  content.place = place + SuggestedFolderName(entry) + "/";
  content.title = content.place + " - " + image.Title();
  content.directory = std::move(partition);
  content.image = image;
  return content;
}

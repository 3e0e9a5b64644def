// --dupes: identical images, images that hold the same files, and identical
// files, found in one walk. Every file's bytes are read by its chain, hashed
// and compared where hashes agree (FileClasses). Whole images are read,
// after the walk, only where their sizes and everything the reader read of
// them (header, BAM counts, directory) agree, and compared where their
// hashes do.
#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/DiskFile.h"
#include "image/DisplayText.h"
#include "image/ImageFile.h"
#include "rtl/Errors.h"
#include "rtl/Folder.h"
#include "rtl/Unicode.h"
#include "tools/ContentHash.h"
#include "tools/FileClasses.h"
#include "tools/FolderWalk.h"
#include "tools/JsonLine.h"
#include "tools/Output.h"
#include "tools/SearchCommands.h"
#include "tools/SearchText.h"

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

struct ImageInfo {
  std::string path;                  // as shown; it is opened again by it once the walk is done
  std::uint64_t size = 0;            // in bytes, where `sized`
  std::uint64_t readKey = 0;         // a hash of what the reader read of it
  bool sized = false;
  bool whole = false;                // read without a failure
  std::uint32_t firstEntry = 0, entryCount = 0;  // its entries in Dupes::entries_
  std::uint32_t bytesClass = kNone;  // the images of one class are identical
};

struct EntryInfo {
  DiskEntry entry;
  std::uint32_t image = 0;
  std::uint32_t number = 0;       // its place in the directory, from 0
  std::uint32_t length = 0;       // of the file, in bytes
  bool file = false;              // a file read whole (no DEL entry, no broken chain)
};

struct Group {
  std::vector<std::uint32_t> members;  // images or entries, in walk order
};

// Groups the largest first, then in the order of their first members.
void SortGroups(std::vector<Group>& groups) {
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    if (a.members.size() != b.members.size()) return a.members.size() > b.members.size();
    return a.members.front() < b.members.front();
  });
}

// The classes that hold more than one of `n` items, as groups of their
// items in order, sorted: item i is in class classOf(i) (below `classes`),
// or in none where classOf gives kNone.
template <class ClassOf>
std::vector<Group> GroupsOfClasses(std::uint32_t n, std::uint32_t classes, ClassOf classOf) {
  std::vector<std::uint32_t> count(classes, 0), groupOf(classes, kNone);
  for (std::uint32_t i = 0; i < n; ++i)
    if (const std::uint32_t cls = classOf(i); cls != kNone) ++count[cls];
  std::vector<Group> groups;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t cls = classOf(i);
    if (cls == kNone || count[cls] < 2) continue;
    if (groupOf[cls] == kNone) {
      groupOf[cls] = static_cast<std::uint32_t>(groups.size());
      groups.emplace_back();
    }
    groups[groupOf[cls]].members.push_back(i);
  }
  SortGroups(groups);
  return groups;
}

// Two images' bytes compared piece by piece; false also when either cannot
// be read (the reader's error then in `error`).
bool SameBytes(const std::string& a, const std::string& b, std::string& error) {
  try {
    InFile fa(a), fb(b);
    std::vector<std::uint8_t> x(1 << 16), y(1 << 16);
    for (std::uint64_t at = 0;; at += x.size()) {
      const std::size_t n = fa.ReadAt(at, x.data(), x.size());
      const std::size_t m = fb.ReadAt(at, y.data(), y.size());
      if (n != m || std::memcmp(x.data(), y.data(), n) != 0) return false;
      if (n < x.size()) return true;
    }
  } catch (const std::exception& e) {
    error = ErrorBoxText(e.what());
    return false;
  }
}

// An image's bytes hashed piece by piece.
bool HashImage(const std::string& path, std::uint64_t& hash, std::string& error) {
  try {
    InFile file(path);
    std::vector<std::uint8_t> piece(1 << 16);
    hash = 0;
    for (std::uint64_t at = 0;; at += piece.size()) {
      const std::size_t n = file.ReadAt(at, piece.data(), piece.size());
      hash = ContentHash(piece.data(), n, hash);
      if (n < piece.size()) return true;
    }
  } catch (const std::exception& e) {
    error = ErrorBoxText(e.what());
    return false;
  }
}

// What a JSON member's path is written as, as the listing writes it.
void AppendJsonPath(std::string& out, const std::string& path) {
  out += "{\"path\":";
  AppendJsonString(out, path);
  if (!IsValidUtf8(path)) {
    static const char digits[] = "0123456789abcdef";
    out += ",\"path_hex\":\"";
    for (unsigned char c : path) {
      out += digits[c >> 4];
      out += digits[c & 15];
    }
    out += '"';
  }
}

class Dupes : public FolderVisitor {
 public:
  explicit Dupes(const ListerOptions& options)
      : options_(options),
        form_(options.form ? *options.form : IsTerminal(stdout) ? TextForm::Utf8 : TextForm::Raw),
        wantImages_(options.dupes != ListerOptions::Dupes::Files),
        wantFiles_(options.dupes != ListerOptions::Dupes::Images) {}

  bool Image(const std::string& path, const std::string& openPath, ListedType kind) override {
    if (path.empty()) {
      Fail(path, ErrorBoxText(EInOutError(ioFileNotFound).what()));
      return true;
    }
    std::unique_ptr<FileSource> source;
    try {
      source = std::make_unique<FileSource>(openPath, kind);
    } catch (const std::exception& e) {
      Fail(path, ErrorBoxText(e.what()));
      return true;
    }
    ImageInfo info;
    info.path = path;
    info.firstEntry = static_cast<std::uint32_t>(entries_.size());
    std::string error;
    disk_.chain.clear();  // nothing read yet, should the image not be of its format
    disk_.entries.clear();
    disk_.headerRead = false;
    std::optional<ImageFile> image;
    try {
      image.emplace(*source, openPath);
      image->ReadDisk(disk_);
    } catch (const std::exception& e) {
      error = ErrorBoxText(e.what());
    }
    try {
      if (wantImages_) {
        info.size = source->Size();
        info.sized = true;
      }
      // After a failure, the entries that arrived whole.
      for (std::size_t i = 0; i < disk_.entries.size(); ++i) {
        const DiskEntry& entry = disk_.entries[i];
        EntryInfo e;
        e.entry = entry;
        e.image = static_cast<std::uint32_t>(images_.size());
        e.number = static_cast<std::uint32_t>(i);
        if (read_ == read_files_.size()) read_files_.emplace_back();
        ReadFile& file = read_files_[read_];
        file.hash = 0;
        if (entry.Kind() != FileKind::Del) {
          image->ReadFile(entry, file.bytes);
          e.file = file.bytes.Whole();
          e.length = static_cast<std::uint32_t>(file.bytes.bytes.size());
          if (e.file) {
            file.hash = ContentHash(file.bytes.bytes.data(), file.bytes.bytes.size());
            classes_.Expect(file.hash);
          }
        }
        entries_.push_back(e);
        ++read_;
        readBytes_ += e.length;
        if (read_ >= 16 || readBytes_ >= (256 << 10)) ClassifyRead();
      }
    } catch (const std::exception& e) {
      if (error.empty()) error = ErrorBoxText(e.what());
      info.sized = false;
    }
    info.entryCount = static_cast<std::uint32_t>(entries_.size()) - info.firstEntry;
    info.whole = error.empty();
    if (wantImages_) info.readKey = ReadKey(error);
    images_.push_back(std::move(info));
    if (!error.empty()) Fail(path, error);
    return true;
  }
  bool Image(const std::string& path) { return Image(path, path, ListedType::Unknown); }

  void FolderFailed(const std::string& path, const std::string& message) override { Fail(path, message); }

  // Groups what the walk found and prints the groups; gives the exit status.
  int Finish() {
    ClassifyRead();
    classes_.Resolve([this](std::uint32_t id, std::vector<std::uint8_t>& bytes) { return Reread(id, bytes); });
    std::vector<Group> identical, sameFiles, files;
    if (wantImages_) {
      identical = IdenticalImages();
      sameFiles = SameFiles();
    }
    if (wantFiles_) files = IdenticalFiles();
    for (const Group& g : identical) PrintImages(g, "identical_images");
    for (const Group& g : sameFiles) PrintImages(g, "same_files");
    for (const Group& g : files) PrintFiles(g);
    if (!out_.Finish()) {
      out_.Error("sektorskop-list: cannot write the groups\n");
      return kSearchFailed;
    }
    if (failed_) return kSearchFailed;
    return identical.empty() && sameFiles.empty() && files.empty() ? kNothingFound : kFound;
  }

 private:
  // A hash of everything the reader read of the image just read: images
  // with other bytes there cannot be identical.
  std::uint64_t ReadKey(const std::string& error) const {
    const DiskHeader& h = disk_.header;
    std::uint64_t key = ContentHash(h.name.data(), h.name.size());
    key = ContentHash(h.id.data(), h.id.size(), key);
    key = ContentHash(disk_.trackFree.data(), disk_.trackFree.size(), key);
    for (const DiskEntry& e : disk_.entries) key = ContentHash(e.Bytes.data(), e.Bytes.size(), key);
    for (const TrackSector& s : disk_.chain) {
      const std::uint8_t ts[2] = {s.track, s.sector};
      key = ContentHash(ts, 2, key);
    }
    return ContentHash(error.data(), error.size(), key);
  }

  // Hands the files read last to their classes, in order. They are read a
  // few at a time first (of one image or of several), so that the memory
  // their hashes lead to in the classes' index is on its way while the
  // next ones are read.
  void ClassifyRead() {
    const auto first = static_cast<std::uint32_t>(entries_.size() - read_);
    for (std::uint32_t k = 0; k < read_; ++k) {
      if (entries_[first + k].file)
        classes_.Add(first + k, read_files_[k].hash, read_files_[k].bytes.bytes);
      else
        classes_.AddAlone(first + k);
    }
    read_ = 0;
    readBytes_ = 0;
  }

  // Reads an entry's file again, from its image's path, for its
  // comparison; false (the failure reported) when that cannot be done or
  // its chain breaks now: it is then in no group.
  bool Reread(std::uint32_t id, std::vector<std::uint8_t>& bytes) {
    EntryInfo& e = entries_[id];
    const ImageInfo& image = images_[e.image];
    try {
      FileSource source(image.path);
      ImageFile file(source, image.path);
      file.ReadFile(e.entry, reread_);
    } catch (const std::exception& x) {
      Fail(image.path, ErrorBoxText(x.what()));
      reread_.bytes.clear();
      reread_.broke = ChainBreak::ImageEnds;
    }
    e.file = e.file && reread_.Whole();
    bytes.swap(reread_.bytes);
    return e.file;
  }

  // Groups of images with the same bytes: where sizes and read keys agree,
  // the whole images are hashed, and compared where the hashes do.
  std::vector<Group> IdenticalImages() {
    std::uint32_t next = 0;
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < images_.size(); ++i) {
      if (images_[i].sized)
        order.push_back(i);
      else
        images_[i].bytesClass = next++;
    }
    const auto byKey = [this](std::uint32_t a, std::uint32_t b) {
      const ImageInfo &x = images_[a], &y = images_[b];
      if (x.size != y.size) return x.size < y.size;
      if (x.readKey != y.readKey) return x.readKey < y.readKey;
      return a < b;
    };
    std::sort(order.begin(), order.end(), byKey);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> hashed;  // whole-image hash, image
    std::vector<std::uint32_t> reps;                              // one image of each class found
    std::string error;
    for (std::size_t from = 0; from < order.size();) {
      std::size_t to = from + 1;
      while (to < order.size() && images_[order[to]].size == images_[order[from]].size &&
             images_[order[to]].readKey == images_[order[from]].readKey)
        ++to;
      if (to - from == 1) {
        images_[order[from]].bytesClass = next++;
        from = to;
        continue;
      }
      hashed.clear();
      for (std::size_t k = from; k < to; ++k) {
        std::uint64_t hash = 0;
        if (HashImage(images_[order[k]].path, hash, error)) {
          hashed.emplace_back(hash, order[k]);
        } else {
          Fail(images_[order[k]].path, error);
          images_[order[k]].bytesClass = next++;
        }
      }
      std::sort(hashed.begin(), hashed.end());
      for (std::size_t a = 0; a < hashed.size();) {
        std::size_t b = a + 1;
        while (b < hashed.size() && hashed[b].first == hashed[a].first) ++b;
        reps.clear();
        for (std::size_t k = a; k < b; ++k) {
          ImageInfo& image = images_[hashed[k].second];
          error.clear();
          std::uint32_t cls = kNone;
          for (std::uint32_t rep : reps)
            if (SameBytes(images_[rep].path, image.path, error)) {
              cls = images_[rep].bytesClass;
              break;
            }
          if (!error.empty()) Fail(image.path, error);
          if (cls == kNone) {
            cls = next++;
            reps.push_back(hashed[k].second);
          }
          image.bytesClass = cls;
        }
        a = b;
      }
      from = to;
    }
    // The classes of more than one image, in walk order.
    return GroupsOfClasses(static_cast<std::uint32_t>(images_.size()), next,
                           [this](std::uint32_t i) { return images_[i].bytesClass; });
  }

  // An image's files as they are compared: name, type byte and file class
  // of each entry, in an order of their own, so that the directory's order
  // does not count.
  using FileKey = std::array<std::uint8_t, 21>;
  std::vector<FileKey> FilesOf(const ImageInfo& image) const {
    std::vector<FileKey> keys;
    for (std::uint32_t k = 0; k < image.entryCount; ++k) {
      const EntryInfo& e = entries_[image.firstEntry + k];
      FileKey key{};
      std::memcpy(key.data(), e.entry.Bytes.data() + 5, 16);
      key[16] = e.entry.Type();
      // A DEL entry is compared by its name and type alone.
      const std::uint32_t cls = e.entry.Kind() == FileKind::Del ? kNone : classes_.Of(image.firstEntry + k);
      for (int b = 0; b < 4; ++b) key[17 + b] = static_cast<std::uint8_t>(cls >> (24 - 8 * b));
      keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  // Groups of images read whole that hold the same files, at least one,
  // and that are not all identical.
  std::vector<Group> SameFiles() {
    std::vector<std::pair<std::vector<FileKey>, std::uint32_t>> keyed;
    for (std::uint32_t i = 0; i < images_.size(); ++i) {
      const ImageInfo& image = images_[i];
      if (!image.whole) continue;
      std::vector<FileKey> keys = FilesOf(image);
      const bool anyFile = std::any_of(keys.begin(), keys.end(), [](const FileKey& k) {
        return (k[16] & 7) != static_cast<std::uint8_t>(FileKind::Del);
      });
      if (anyFile) keyed.emplace_back(std::move(keys), i);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<Group> groups;
    for (std::size_t from = 0; from < keyed.size();) {
      std::size_t to = from + 1;
      while (to < keyed.size() && keyed[to].first == keyed[from].first) ++to;
      Group group;
      bool differ = false;
      for (std::size_t k = from; k < to; ++k) {
        group.members.push_back(keyed[k].second);
        differ = differ || images_[keyed[k].second].bytesClass != images_[keyed[from].second].bytesClass;
      }
      if (differ) groups.push_back(std::move(group));
      from = to;
    }
    SortGroups(groups);
    return groups;
  }

  // Groups of files with the same bytes, DEL entries and broken files left
  // out.
  std::vector<Group> IdenticalFiles() {
    return GroupsOfClasses(static_cast<std::uint32_t>(entries_.size()), classes_.Count(),
                           [this](std::uint32_t i) { return entries_[i].file ? classes_.Of(i) : kNone; });
  }

  // --- Output ---------------------------------------------------------

  void Flush() {
    if (form_ == TextForm::Raw && !options_.json)
      out_.Bytes(text_);
    else
      out_.Text(text_);
    text_.clear();
  }

  // Paths are text: where the lines are raw bytes, they go out as text of
  // their own.
  void AppendPath(const std::string& path) {
    if (form_ == TextForm::Raw) {
      Flush();
      AppendPathText(text_, path);
      out_.Text(text_);
      text_.clear();
    } else {
      AppendPathText(text_, path);
    }
  }

  void Separate() {
    if (!options_.json && printed_) text_ += '\n';
    printed_ = true;
  }

  void PrintImages(const Group& group, const char* kind) {
    Separate();
    const bool identical = std::strcmp(kind, "identical_images") == 0;
    const ImageInfo& first = images_[group.members.front()];
    if (options_.json) {
      text_ += "{\"group\":\"";
      text_ += kind;
      text_ += "\",\"count\":" + std::to_string(group.members.size());
      if (identical) text_ += ",\"bytes\":" + std::to_string(first.size);
      text_ += ",\"images\":[";
      for (std::size_t k = 0; k < group.members.size(); ++k) {
        if (k) text_ += ',';
        AppendJsonPath(text_, images_[group.members[k]].path);
        text_ += '}';
      }
      text_ += "]}\n";
      Flush();
      return;
    }
    text_ += std::to_string(group.members.size());
    text_ += identical ? " identical images, " + std::to_string(first.size) + " bytes:\n"
                       : " images with the same files (their ID, header, BAM or error bytes differ):\n";
    for (std::uint32_t i : group.members) {
      text_ += "  ";
      AppendPath(images_[i].path);
      text_ += '\n';
    }
    Flush();
  }

  void PrintFiles(const Group& group) {
    Separate();
    const EntryInfo& first = entries_[group.members.front()];
    if (options_.json) {
      // Image texts as the listing's JSON has them: never raw.
      const TextForm form = form_ == TextForm::Raw ? TextForm::Utf8 : form_;
      text_ += "{\"group\":\"identical_files\",\"count\":" + std::to_string(group.members.size()) +
               ",\"bytes\":" + std::to_string(first.length) + ",\"files\":[";
      std::string name;
      for (std::size_t k = 0; k < group.members.size(); ++k) {
        const EntryInfo& e = entries_[group.members[k]];
        if (k) text_ += ',';
        AppendJsonPath(text_, images_[e.image].path);
        text_ += ",\"entry\":" + std::to_string(e.number + 1) + ",\"blocks\":" + std::to_string(e.entry.Blocks()) +
                 ",\"name\":";
        name.clear();
        AppendSearchText(name, e.entry.Name(), form, options_.set);
        AppendJsonString(text_, name);
        text_ += ",\"type\":\"";
        text_ += TypeName(e.entry.Kind());
        text_ += "\",\"type_byte\":" + std::to_string(e.entry.Type()) + ",\"name_hex\":\"";
        static const char digits[] = "0123456789abcdef";
        for (unsigned char c : e.entry.Name()) {
          text_ += digits[c >> 4];
          text_ += digits[c & 15];
        }
        text_ += "\"}";
      }
      text_ += "]}\n";
      Flush();
      return;
    }
    text_ += std::to_string(group.members.size()) + " identical files, " + std::to_string(first.length) + " bytes:\n";
    for (std::uint32_t i : group.members) {
      const EntryInfo& e = entries_[i];
      text_ += "  ";
      AppendPath(images_[e.image].path);
      text_ += ':' + std::to_string(e.number + 1) + ':';
      AppendFoundEntryLine(text_, e.entry, form_, options_.set);
    }
    Flush();
  }

  void Fail(const std::string& path, const std::string& message) {
    failed_ = true;
    out_.Failure(path, message);
  }

  const ListerOptions& options_;
  TextForm form_;
  bool wantImages_, wantFiles_;  // which groups are wanted
  std::vector<ImageInfo> images_;  // every image read, in walk order
  Output out_;
  Disk disk_;            // the image's, its buffers kept from image to image
  struct ReadFile {
    FileBytes bytes;
    std::uint64_t hash;
  };
  std::vector<ReadFile> read_files_;  // the files read but not handed to their classes yet...
  std::size_t read_ = 0, readBytes_ = 0;  // ...how many, and their bytes
  FileBytes reread_;
  std::vector<EntryInfo> entries_;  // a file's id in classes_ is its place here
  FileClasses classes_;
  std::string text_;
  bool printed_ = false, failed_ = false;
};

}  // namespace

int RunDupes(const ListerOptions& options) {
  Dupes dupes(options);
  for (const std::string& path : options.paths) {
    if (IsFolder(path))
      WalkFolder(path, options.recursive, dupes);
    else
      dupes.Image(path);
  }
  return dupes.Finish();
}

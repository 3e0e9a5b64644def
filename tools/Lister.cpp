#include "tools/Lister.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "image/DisplayText.h"
#include "rtl/Errors.h"
#include "rtl/Folder.h"
#include "tools/ArchiveMembers.h"
#include "tools/FolderWalk.h"
#include "tools/JsonLine.h"
#include "tools/Output.h"

namespace {

// The line before each image's lines when there may be more than one:
// "==> PATH <==", the path as AppendPathText writes it.
void AppendPathLine(std::string& out, const std::string& path) {
  out += "==> ";
  AppendPathText(out, path);
  out += " <==\n";
}

// One step of a listing as the walk hands it to the writer, in the walk's
// order: an image read, a failure, or a point where the listing ends if
// its output has failed. Kept and reused from image to image, the record's
// buffers with it.
struct Listed {
  enum class Kind : std::uint8_t {
    Image,          // the record of the image shown by `path`
    Failure,        // `path` and its `message`; the listing ends there if stdout has failed
    FolderFailure,  // the same for a folder the walk could not read: the walk goes on
    Check,          // nothing written: the listing ends here if stdout has failed
  };
  Kind kind = Kind::Check;
  std::string path;
  bool inArchive = false;  // an image that is a member: of `archivePath`, named `member`
  std::string archivePath, member;
  std::string message;
  ImageRecord record;
};

// Writes what the walk hands over: the lines, the path lines and the
// failures, on stdout and stderr.
class ListingWriter {
 public:
  ListingWriter(const ListerOptions& options, bool pathLines)
      : form_(options.form ? *options.form : IsTerminal(stdout) ? TextForm::Utf8 : TextForm::Raw),
        pathLines_(pathLines && !options.json) {
    if (options.json)
      json_ = std::make_unique<ImageJson>(form_, options.set);
    else
      lines_ = std::make_unique<ImageLines>(form_, options.set);
  }

  // Writes the step; false where the listing ends after it.
  bool Write(const Listed& step) {
    switch (step.kind) {
      case Listed::Kind::Image:
        PathLine(step.path);
        Lines(step);
        if (step.record.failed) Fail(step.path, step.record.error);
        break;
      case Listed::Kind::Failure: Fail(step.path, step.message); break;
      case Listed::Kind::FolderFailure: Fail(step.path, step.message); return true;
      case Listed::Kind::Check: break;
    }
    return !out_.Failed();
  }

  int Finish() {
    if (!out_.Finish()) {
      out_.Error("sektorskop-list: cannot write the listing\n");
      return kSomethingFailed;
    }
    return status_;
  }

 private:
  void PathLine(const std::string& path) {
    if (!pathLines_) return;
    text_.clear();
    AppendPathLine(text_, path);
    out_.Text(text_);
  }

  // Writes the record's lines.
  void Lines(const Listed& step) {
    const std::string* archivePath = step.inArchive ? &step.archivePath : nullptr;
    const std::string* member = step.inArchive ? &step.member : nullptr;
    // Written in place where stdout takes the bytes as they are (a file, a
    // pipe, a terminal); a Windows console takes the text whole.
    const bool inPlace = form_ == TextForm::Raw || out_.InPlaceText();
    const std::size_t bound =
        json_ ? ImageJson::Bound(step.path, step.record, archivePath, member) : lines_->Bound(step.record);
    char* room = inPlace ? out_.Room(bound) : (text_.resize(bound), text_.data());
    char* end = json_ ? json_->Write(room, step.path, step.record, archivePath, member)
                      : lines_->Write(room, step.record);
    if (inPlace) {
      out_.Commit(static_cast<std::size_t>(end - room));
    } else {
      text_.resize(static_cast<std::size_t>(end - room));
      out_.Text(text_);
    }
  }

  void Fail(const std::string& path, const std::string& message) {
    status_ = kSomethingFailed;
    out_.Failure(path, message);
  }

  TextForm form_;
  bool pathLines_;
  Output out_;
  std::unique_ptr<ImageLines> lines_;
  std::unique_ptr<ImageJson> json_;
  std::string text_;
  int status_ = kListed;
};

// Takes the walk's steps to the writer. The first image is written at
// once, on the walk's thread, as a lister of one image always did; from the
// second on, a thread of the writer's own writes them while the walk reads
// the next images, handed over in their order through a ring of steps
// reused from image to image. The walk learns that the writer has ended
// (stdout failed, or an exception) at its next step, and stops there; what
// it reads after that is never written.
class Handover {
 public:
  Handover(ListingWriter& writer, bool watched) : writer_(writer), batch_(watched ? 1 : kBatch) {}
  Handover(const Handover&) = delete;
  Handover& operator=(const Handover&) = delete;
  // On an exception of the walk: what was handed over is written first.
  ~Handover() {
    if (thread_.joinable()) End();
  }

  // The step to fill next (an image's when `image`).
  Listed& Next(bool image) {
    if (!thread_.joinable()) {
      if (!image || imagesWritten_ == 0) return single_;
      Start();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (handed_ - written_ == kSlots && !stopped_) {
      walkWaits_ = true;
      room_.wait(lock, [this] { return handed_ - written_ < kSlots || stopped_; });
      walkWaits_ = false;
    }
    // Once the writer has stopped it reads no step again: any will do.
    return slots_[handed_ % kSlots];
  }

  // Hands the step over; false where the listing ends (at once, or on the
  // writer's thread at a step before it).
  bool Put(bool image) {
    if (!thread_.joinable()) {
      if (image) ++imagesWritten_;
      return writer_.Write(single_);
    }
    bool wake, stopped;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++handed_;
      // The writer is woken for a batch: one wake for a few images.
      wake = writerWaits_ && handed_ - written_ >= batch_;
      stopped = stopped_;
    }
    if (wake) ready_.notify_one();
    return !stopped;
  }

  // Waits for the writer to write every step handed over; its exception, if
  // it had one, is thrown here.
  void Finish() {
    if (!thread_.joinable()) return;
    End();
    if (error_) std::rethrow_exception(error_);
  }

 private:
  static constexpr std::size_t kSlots = 32, kBatch = 8;

  void Start() {
    slots_ = std::make_unique<Listed[]>(kSlots);
    thread_ = std::thread([this] { Write(); });
  }

  void End() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }

  // The writer's thread: writes the steps handed over, in batches, until
  // the walk has ended and every one is written or the listing ends.
  void Write() {
    try {
      for (;;) {
        std::size_t from, to;
        {
          std::unique_lock<std::mutex> lock(mutex_);
          writerWaits_ = true;
          ready_.wait(lock, [this] { return handed_ != written_ || ended_; });
          writerWaits_ = false;
          if (handed_ == written_) return;  // ended, and all written
          from = written_;
          to = handed_;
        }
        for (std::size_t i = from; i < to; ++i) {
          if (!writer_.Write(slots_[i % kSlots])) {
            Stop();
            return;
          }
        }
        bool wake;
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          written_ = to;
          wake = walkWaits_ && kSlots - (handed_ - written_) >= batch_;
        }
        if (wake) room_.notify_one();
      }
    } catch (...) {
      error_ = std::current_exception();
      Stop();
    }
  }

  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    room_.notify_one();
  }

  ListingWriter& writer_;
  const std::size_t batch_;
  Listed single_;  // before the writer's thread starts
  std::size_t imagesWritten_ = 0;
  std::unique_ptr<Listed[]> slots_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_, room_;  // the writer waits for steps, the walk for room
  std::size_t handed_ = 0, written_ = 0;  // steps handed over and written since the start
  bool writerWaits_ = false, walkWaits_ = false;
  bool ended_ = false;    // the walk hands over no more
  bool stopped_ = false;  // the writer writes no more
  std::exception_ptr error_;
};

// The walk: reads each image (an archive: its images) and hands the reading
// over, with the failures, in the order they are met.
class Lister : public FolderVisitor {
 public:
  explicit Lister(Handover& handover) : handover_(handover) {}

  // Lists one image, shown by `path` and opened by `openPath` (an archive:
  // its images); false once the listing cannot be written on.
  bool Image(const std::string& path, const std::string& openPath, ListedType kind) override {
    if (IsArchivePath(path)) return Archive(path, openPath, kind);
    Listed& step = ImageStep(path);
    if (path.empty()) {
      // An empty name would be passed over in silence by the viewer; here it
      // is a file that cannot be found.
      ClearImageRecord(step.record, path);
      FailImageRecord(step.record, EInOutError(ioFileNotFound).what());
    } else {
      ReadImageRecord(openPath, kind, step.record);
    }
    return handover_.Put(true);
  }
  bool Image(const std::string& path) { return Image(path, path, ListedType::Unknown); }

  // The image members of the archive shown by `path`, in their name order
  // (other members are passed over as a folder's other files are).
  bool Archive(const std::string& path, const std::string& openPath, ListedType kind) {
    std::string error;
    std::unique_ptr<archive::Archive> a = OpenWalkedArchive(openPath, kind, error);
    if (!a) return Fail(path, error);
    ImageMembers(*a, members_);
    for (const archive::Member* m : members_)
      if (!Member(path, *a, *m)) return false;
    return Check();
  }

  // The member named `name` of the archive at `archivePath`, named by its
  // path on the command line: one that is no image is reported.
  bool NamedMember(const std::string& path, const std::string& archivePath, const std::string& name) {
    std::string error;
    std::unique_ptr<archive::Archive> a = OpenWalkedArchive(archivePath, ListedType::Unknown, error);
    if (!a) return Fail(archivePath, error);
    const archive::Member* m = FindMember(*a, name);
    if (!m) return Fail(path, "no such member in the archive");
    if (!IsMemberImage(*m) && !IsNestedArchive(*m)) return Fail(path, "not a disk image");
    return Member(archivePath, *a, *m);
  }

  void FolderFailed(const std::string& path, const std::string& message) override {
    Fail(path, message, Listed::Kind::FolderFailure);
  }

  // Where the listing ends if its output has failed.
  bool Check() {
    handover_.Next(false).kind = Listed::Kind::Check;
    return handover_.Put(false);
  }

 private:
  bool Member(const std::string& archivePath, archive::Archive& a, const archive::Member& m) {
    const std::string path = MemberPath(archivePath, m);
    // Not opened: an archive's members are images, not more archives.
    if (IsNestedArchive(m)) return Fail(path, "an archive inside an archive, not opened");
    Listed& step = ImageStep(path);
    step.inArchive = true;
    step.archivePath = archivePath;
    step.member = m.name;
    ReadImageRecord(m.name, step.record, [&] { return MemberSource(a, m, ListingPrefix(m.name)); });
    return handover_.Put(true);
  }

  Listed& ImageStep(const std::string& path) {
    Listed& step = handover_.Next(true);
    step.kind = Listed::Kind::Image;
    step.path = path;
    step.inArchive = false;
    return step;
  }

  bool Fail(const std::string& path, const std::string& message, Listed::Kind kind = Listed::Kind::Failure) {
    Listed& step = handover_.Next(false);
    step.kind = kind;
    step.path = path;
    step.message = message;
    return handover_.Put(false);
  }

  Handover& handover_;
  std::vector<const archive::Member*> members_;
};

}  // namespace

int RunListing(const ListerOptions& options) {
  std::vector<bool> folders;
  bool anyFolder = false;
  for (const std::string& path : options.paths) {
    folders.push_back(IsFolder(path));
    anyFolder = anyFolder || folders.back() || IsArchivePath(path);  // an archive's members are named too
  }
  // One image named alone is listed as it always was; with more, or a
  // folder, a line names each image before its lines.
  ListingWriter writer(options, options.paths.size() > 1 || anyFolder);
  // A person watching a terminal sees each image as soon as it is read.
  Handover handover(writer, IsTerminal(stdout));
  Lister lister(handover);
  std::string archivePath, member;
  for (std::size_t i = 0; i < options.paths.size(); ++i) {
    const std::string& path = options.paths[i];
    if (folders[i])
      WalkFolder(path, options.recursive, lister);
    else if (SplitMemberPath(path, archivePath, member))
      lister.NamedMember(path, archivePath, member);
    else
      lister.Image(path);
    if (!lister.Check()) break;
  }
  handover.Finish();
  return writer.Finish();
}

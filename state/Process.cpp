#include "Process.h"

#include <memory>
#include <vector>

#include "SavePlan.h"

namespace kelvane::Process {
namespace {

constexpr const char* kNewLine = "\r\n";

// The busy pointer for the length of one load or save, put back before any message.
class BusyPointer {
  public:
    explicit BusyPointer(UserInterface& ui) : ui_(ui) { ui_.SetBusy(true); }
    ~BusyPointer() { Release(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
    void Release() {
        if (active_) ui_.SetBusy(false);
        active_ = false;
    }

  private:
    UserInterface& ui_;
    bool active_ = true;
};

Result Ended(Outcome outcome, std::string reason = {}) {
    Result result;
    result.outcome = outcome;
    result.reason = std::move(reason);
    return result;
}

Result TooShort(std::uint64_t size, std::uint64_t needed) {
    Result result;
    result.outcome = Outcome::TooShort;
    result.fileSize = size;
    result.neededSize = needed;
    return result;
}

// Opens the file and checks that it reaches `needed` bytes; a result only when it fails.
std::optional<Result> OpenState(const std::string& path, OpenMode mode, std::uint64_t needed,
                                FileLayer& files, std::unique_ptr<OpenFile>& file) {
    if (IoStatus status = files.Open(path, mode, file); !status) {
        return Ended(Outcome::OpenFailed, status.reason);
    }
    std::uint64_t size = 0;
    if (IoStatus status = file->Size(size); !status)
        return Ended(Outcome::ReadFailed, status.reason);
    if (size < needed) return TooShort(size, needed);
    return std::nullopt;
}

IoStatus ReadRanges(OpenFile& file, std::vector<ByteRange>& ranges) {
    for (ByteRange& range : ranges) {
        if (IoStatus status = file.ReadAt(range.offset, range.bytes); !status) return status;
    }
    return IoStatus::Ok();
}

// Puts back the original bytes of the first `count` ranges and flushes them.
bool Restore(OpenFile& file, const std::vector<ByteRange>& originals, std::size_t count) {
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i) {
        ok = file.WriteAt(originals[i].offset, originals[i].bytes).ok && ok;
    }
    return file.Flush().ok && ok;
}

Result Load(const std::string& path, EditorModel& model, FileLayer& files) {
    std::unique_ptr<OpenFile> file;
    if (auto failed = OpenState(path, OpenMode::Read, kMinimumStateSize, files, file)) {
        return *failed;
    }

    std::vector<ByteRange> ranges = FieldRanges();
    if (IoStatus status = ReadRanges(*file, ranges); !status) {
        return Ended(Outcome::ReadFailed, status.reason);
    }
    // Everything needed has been read; a failing close of a file opened for reading
    // loses nothing.
    file->Close();

    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const Field& field = kFieldMap[i];
        const std::uint8_t low = ByteAt(ranges, field.offset);
        model.texts[i] = field.encoding == Encoding::Count
                             ? DecodeCount(low, ByteAt(ranges, field.offset + 1))
                             : std::to_string(low);
    }
    return Ended(Outcome::Loaded);
}

Result Save(const std::string& path, const SavePlan& plan, FileLayer& files) {
    std::unique_ptr<OpenFile> file;
    if (auto failed = OpenState(path, OpenMode::ReadWrite, plan.ranges.back().end(), files, file)) {
        return *failed;
    }

    // The bytes about to be overwritten, so that a failed save can put them back.
    std::vector<ByteRange> originals = plan.ranges;
    if (IoStatus status = ReadRanges(*file, originals); !status) {
        return Ended(Outcome::ReadFailed, status.reason);
    }

    for (std::size_t i = 0; i < plan.ranges.size(); ++i) {
        if (IoStatus status = file->WriteAt(plan.ranges[i].offset, plan.ranges[i].bytes); !status) {
            Result result = Ended(Outcome::WriteFailed, status.reason);
            result.restored = Restore(*file, originals, i + 1);  // the failed write may be partial
            return result;
        }
    }
    if (IoStatus status = file->Flush(); !status) {
        Result result = Ended(Outcome::WriteFailed, status.reason);
        result.restored = Restore(*file, originals, originals.size());
        return result;
    }
    if (IoStatus status = file->Close(); !status) return Ended(Outcome::CloseFailed, status.reason);
    return Ended(Outcome::Saved);
}

std::string FileLine(const std::string& path) { return std::string("The file:") + kNewLine + path; }

}  // namespace

Result LoadStateFile(const std::string& path, EditorModel& model, const Context& context) {
    if (path.empty()) return {};
    BusyPointer busy(context.ui);
    const Result result = Load(path, model, context.files);
    busy.Release();
    if (result.outcome != Outcome::Loaded) {
        context.ui.ShowMessage(Describe(Action::Load, result, path));
    }
    return result;
}

Result SaveStateFile(const std::string& path, const EditorModel& model, const Context& context) {
    if (path.empty()) return {};
    BusyPointer busy(context.ui);
    const SavePlan plan = PlanSave(model, context.decimalSeparator);
    Result result;
    if (plan.invalidField) {
        result.outcome = Outcome::InvalidEntry;
        result.field = plan.invalidField;
        result.text = model.texts[*plan.invalidField];
    } else {
        result = Save(path, plan, context.files);
    }
    busy.Release();
    context.ui.ShowMessage(Describe(Action::Save, result, path));
    return result;
}

Message Describe(Action action, const Result& result, const std::string& path) {
    const std::string nl = kNewLine;
    const std::string title = action == Action::Load ? "Not Loaded" : "Not Saved";
    const std::string unchanged = action == Action::Load
                                      ? nl + "The boxes were left as they were."
                                      : nl + "Nothing was saved; the file is as it was.";
    const std::string file = FileLine(path) + nl;
    switch (result.outcome) {
        case Outcome::NoFile:
        case Outcome::Loaded:
            break;
        case Outcome::Saved:
            return {"Saved", FileLine(path) + " was saved successfully"};
        case Outcome::InvalidEntry: {
            const Field& field = kFieldMap[*result.field];
            const std::string range = field.encoding == Encoding::Count ? "65535" : "255";
            return {title, "The box \"" + std::string(field.description) + "\" holds \"" +
                               result.text + "\", which cannot be saved: it takes a whole " +
                               "number from 0 to " + range + "." + unchanged};
        }
        case Outcome::TooShort:
            return {title, file + "is too short to be a save state of this game: it has " +
                               std::to_string(result.fileSize) + " bytes, and at least " +
                               std::to_string(result.neededSize) + " are needed." + unchanged};
        case Outcome::OpenFailed:
            return {title, file + "could not be opened: " + result.reason + "." + unchanged};
        case Outcome::ReadFailed:
            return {title, file + "could not be read: " + result.reason + "." + unchanged};
        case Outcome::WriteFailed:
            return {title,
                    file + "could not be saved: " + result.reason + "." + nl +
                        (result.restored ? "The bytes already written were put back; the file is "
                                           "as it was."
                                         : "Putting back the bytes already written failed too, so "
                                           "the file may be damaged: use a copy of it.")};
        case Outcome::CloseFailed:
            return {title, file + "was written, but closing it failed: " + result.reason + "." +
                               nl + "Check the file before you use it."};
    }
    return {};
}

}  // namespace kelvane::Process

#include "Process.h"

#include <memory>
#include <vector>

#include "SavePlan.h"

namespace kelvane::Process {
namespace {

Result Ended(Outcome outcome) {
    Result result;
    result.outcome = outcome;
    return result;
}

Result Failed(Outcome outcome, const IoStatus& status) {
    Result result = Ended(outcome);
    result.problem = status.problem;
    result.reason = status.reason;
    return result;
}

// Opens the file, checks its signature and that it reaches `needed` bytes; a result only
// when it fails. `size` is the length at the open.
std::optional<Result> OpenState(const std::string& path, OpenMode mode, std::uint64_t needed,
                                FileLayer& files, std::unique_ptr<OpenFile>& file,
                                std::uint64_t& size) {
    if (IoStatus status = files.Open(path, mode, file); !status) {
        return Failed(Outcome::OpenFailed, status);
    }
    if (IoStatus status = file->Size(size); !status) return Failed(Outcome::ReadFailed, status);
    if (size < kStateSignature.size()) return Ended(Outcome::NotAState);
    std::array<std::uint8_t, kStateSignature.size()> signature{};
    if (IoStatus status = file->ReadAt(0, signature); !status) {
        return Failed(Outcome::ReadFailed, status);
    }
    if (!std::equal(signature.begin(), signature.end(), kStateSignature.begin()))
        return Ended(Outcome::NotAState);
    if (size < needed) {
        Result result = Ended(Outcome::TooShort);
        result.fileSize = size;
        result.neededSize = needed;
        return result;
    }
    return std::nullopt;
}

IoStatus ReadRanges(OpenFile& file, std::vector<ByteRange>& ranges, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (IoStatus status = file.ReadAt(ranges[i].offset, ranges[i].bytes); !status)
            return status;
    }
    return IoStatus::Ok();
}

// Puts back the original bytes of the first `count` ranges and flushes them. The file is
// as it was only when the flush succeeded and every range reads back as its original,
// whatever the single writes reported: a write may fail having written nothing.
bool Restore(OpenFile& file, const std::vector<ByteRange>& originals, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) file.WriteAt(originals[i].offset, originals[i].bytes);
    if (!file.Flush()) return false;
    std::vector<ByteRange> now = originals;
    if (!ReadRanges(file, now, count)) return false;
    return std::equal(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(count),
                      originals.begin());
}

Result Load(const std::string& path, FileLayer& files) {
    std::unique_ptr<OpenFile> file;
    std::uint64_t size = 0;
    if (auto failed = OpenState(path, OpenMode::Read, kMinimumStateSize, files, file, size)) {
        return *failed;
    }
    std::vector<ByteRange> ranges = FieldRanges();
    if (IoStatus status = ReadRanges(*file, ranges, ranges.size()); !status) {
        return Failed(Outcome::ReadFailed, status);
    }
    // Everything needed has been read; a failing close of a file opened for reading
    // loses nothing.
    file->Close();

    Result result = Ended(Outcome::Loaded);
    result.fieldBytes = FieldBytesIn(ranges);
    result.texts = FieldTexts(result.fieldBytes);
    return result;
}

Result Save(const std::string& path, const SavePlan& plan, const std::optional<Basis>& basis,
            FileLayer& files, bool dryRun) {
    std::unique_ptr<OpenFile> file;
    std::uint64_t size = 0;
    if (auto failed =
            OpenState(path, OpenMode::ReadWrite, plan.ranges.back().end(), files, file, size)) {
        return *failed;
    }

    // The bytes about to be overwritten, so that a failed save can put them back. They hold
    // every field byte, so they also tell whether the file still holds what was loaded.
    std::vector<ByteRange> originals = plan.ranges;
    if (IoStatus status = ReadRanges(*file, originals, originals.size()); !status) {
        return Failed(Outcome::ReadFailed, status);
    }
    const FieldBytes found = FieldBytesIn(originals);
    if (!basis || basis->path != path || basis->fieldBytes != found) {
        Result result = Ended(Outcome::Changed);
        result.fieldBytes = found;
        result.texts = FieldTexts(found);
        result.otherFile = !basis || basis->path != path;
        return result;
    }

    if (dryRun) {
        Result result = Ended(Outcome::DryRun);
        for (std::size_t i = 0; i < plan.ranges.size(); ++i) {
            for (std::size_t j = 0; j < plan.ranges[i].bytes.size(); ++j) {
                const std::uint8_t before = originals[i].bytes[j], after = plan.ranges[i].bytes[j];
                if (before != after)
                    result.changes.push_back({plan.ranges[i].offset + j, before, after});
            }
        }
        file->Close();
        return result;
    }

    for (std::size_t i = 0; i < plan.ranges.size(); ++i) {
        if (IoStatus status = file->WriteAt(plan.ranges[i].offset, plan.ranges[i].bytes); !status) {
            Result result = Failed(Outcome::WriteFailed, status);
            result.restored = Restore(*file, originals, i + 1);  // the failed write may be partial
            return result;
        }
    }
    if (IoStatus status = file->Flush(); !status) {
        Result result = Failed(Outcome::WriteFailed, status);
        result.restored = Restore(*file, originals, originals.size());
        return result;
    }

    // "Saved" means that the file at that name holds the bytes, at the length it had.
    FileStatus now;
    Result result = Ended(Outcome::Saved);
    result.fieldBytes = FieldBytesIn(plan.ranges);
    if (IoStatus status = file->Status(now); !status) {
        Result unchecked = Failed(Outcome::CloseFailed, status);  // written, but not confirmed
        unchecked.fieldBytes = result.fieldBytes;
        return unchecked;
    }
    if (now.links == 0) {
        result.outcome = Outcome::Unlinked;
    } else if (now.size != size) {
        result.outcome = Outcome::Resized;
        result.fileSize = size;
        result.sizeNow = now.size;
    }
    if (IoStatus status = file->Close(); !status && result.outcome == Outcome::Saved) {
        Result unclosed = Failed(Outcome::CloseFailed, status);
        unclosed.fieldBytes = result.fieldBytes;
        return unclosed;
    }
    return result;
}

}  // namespace

Result LoadStateFile(const std::string& path, const Context& context) {
    if (path.empty()) return {};
    return Load(path, context.files);
}

Result SaveStateFile(const std::string& path, const EditorModel& model,
                     const std::optional<Basis>& basis, const Context& context) {
    if (path.empty()) return {};
    const SavePlan plan = PlanSave(model, context.decimalSeparator);
    if (plan.invalidField) {
        Result result = Ended(Outcome::InvalidEntry);
        result.field = *plan.invalidField;
        return result;
    }
    return Save(path, plan, basis, context.files, context.dryRun);
}

}  // namespace kelvane::Process

/*
 * Stands between the program and another file layer: calls are recorded and numbered in Next, and
 * those picked to fail get an injected error in place of the inner layer's answer. Files and
 * replacements handed out are wrapped so that their calls land in the same sequence, which means
 * one number can point at a call on the layer or on a file. The wrappers keep a reference to the
 * layer, so it must outlive them. Pauses go uncounted.
 */
#include "FaultyFileLayer.h"

namespace kelvane::fixtures {
namespace {

// What Windows says when a handle elsewhere keeps a name from being replaced.
constexpr char kNameHeld[] =
    "The process cannot access the file because it is being used by another process.";

IoStatus Injected() { return IoStatus::System(kInjectedFault); }
Unexpected<IoStatus> Fails() { return Unexpected(Injected()); }

class FaultyFile final : public OpenFile {
  public:
    FaultyFile(FaultyFileLayer& layer, std::unique_ptr<OpenFile> inner, bool own)
        : layer_(layer), inner_(std::move(inner)), own_(own) {}

    Expected<FileStatus> Opened() override {
        if (!Next(Call::Opened)) return Fails();
        return inner_->Opened();
    }
    IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        if (!Next(Call::ReadAt, offset, into.size())) return Injected();
        return inner_->ReadAt(offset, into);
    }
    IoStatus WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        // The hook runs before the write is recorded or can fail, so it has run even when this
        // first write is the one that fails. The flag belongs to this open file, so a state opened
        // and written twice runs the hook twice.
        if (!own_ && layer_.beforeFirstWrite && !wrote_) layer_.beforeFirstWrite();
        wrote_ = true;
        if (layer_.writesFailWhole() && !own_) {
            // Recorded for the counts; the answer is ignored because this write fails either way.
            Next(Call::WriteAt, offset, bytes.size());
            return IoStatus::System("File too large");
        }
        // A failing write of 5 bytes passes 2 on to the inner file, and one of a single byte
        // passes none.
        if (!Next(Call::WriteAt, offset, bytes.size())) {
            (void)inner_->WriteAt(offset, bytes.first(bytes.size() / 2));
            return Injected();
        }
        IoStatus status = inner_->WriteAt(offset, bytes);
        // This write is already in the record, so the first one to a state passes 1.
        if (!own_ && layer_.afterWrite) layer_.afterWrite(layer_.Count(Call::WriteAt));
        return status;
    }
    IoStatus Resize(std::uint64_t length) override {
        // The new length is stored as the record's offset, so Bytes(Call::Resize) stays 0.
        if (!Next(Call::Resize, length)) return Injected();
        return inner_->Resize(length);
    }
    IoStatus Flush() override {
        if (!Next(Call::Flush)) return Injected();
        return inner_->Flush();
    }
    Expected<FileStatus> Status() override {
        if (!Next(Call::Status)) return Fails();
        return inner_->Status();
    }
    IoStatus Lock() override {
        if (!Next(Call::Lock)) return Injected();
        return inner_->Lock();
    }
    IoStatus Close() override {
        // A failing close still releases the file, as close(2) does.
        const bool ok = Next(Call::Close);
        IoStatus status = inner_->Close();
        return ok ? status : Injected();
    }
    // Goes past this wrapper, so that an inner layer can find its own kind of file behind
    // `original` in WriteReplacement.
    OpenFile& Inner() override { return inner_->Inner(); }

  private:
    bool Next(Call call, std::uint64_t offset = 0, std::uint64_t length = 0) {
        return layer_.Next({call, offset, length, own_});
    }

    FaultyFileLayer& layer_;
    std::unique_ptr<OpenFile> inner_;
    bool own_;
    bool wrote_ = false;
};

class FaultyReplacement final : public Replacement {
  public:
    FaultyReplacement(FaultyFileLayer& layer, std::unique_ptr<Replacement> inner)
        : layer_(layer), inner_(std::move(inner)) {}
    CommitResult Commit(OpenFile& original) override {
        // Runs before the fault is decided, so also ahead of a commit that is then refused. A
        // refused commit does not reach the inner replacement.
        if (layer_.beforeCommit) layer_.beforeCommit();
        if (!layer_.Next({Call::Commit}))
            return CommitResult::Of(CommitResult::State::NotMoved, Injected());
        // Recorded as a commit all the same, but failed() does not turn true for it.
        if (!layer_.replacesOpenNames) {
            return CommitResult::Of(CommitResult::State::NotMoved,
                                    IoStatus::Failed(IoProblem::NameHeld, kNameHeld));
        }
        CommitResult result = inner_->Commit(original);
        if (layer_.afterCommit) layer_.afterCommit();
        return result;
    }
    IoStatus SyncFolder() override {
        if (!layer_.Next({Call::CommitSync})) return Injected();
        return inner_->SyncFolder();
    }

  private:
    FaultyFileLayer& layer_;
    std::unique_ptr<Replacement> inner_;
};

}  // namespace

Expected<std::unique_ptr<OpenFile>> FaultyFileLayer::Open(const std::string& path, OpenMode mode) {
    // The journal's own files are opened by name only to empty one that cannot be removed.
    const std::size_t slash = path.find_last_of("/\\");
    // For "/s/journal-7" the last slash is at 2 and the 8 characters from 3 match. A name shorter
    // than the prefix compares unequal.
    const bool own = path.compare(slash == std::string::npos ? 0 : slash + 1, 8, "journal-") == 0;
    if (!own && beforeOpen) beforeOpen(mode);
    if (!Next({Call::Open, 0, 0, own})) return Fails();
    Expected<std::unique_ptr<OpenFile>> inner = inner_layer().Open(path, mode);
    if (!inner) return inner;
    return std::unique_ptr<OpenFile>(std::make_unique<FaultyFile>(*this, std::move(*inner), own));
}

Expected<FileStatus> FaultyFileLayer::Identify(const std::string& path) {
    if (!Next({Call::Identify})) return Fails();
    return inner_layer().Identify(path);
}

Expected<std::unique_ptr<Replacement>> FaultyFileLayer::WriteReplacement(
    const std::string& target, const std::string& prefix, OpenFile& original,
    std::span<const std::uint8_t> bytes) {
    // Writing the replacement stands for the first write into the state, so the same hook runs
    // here, on each call and before the fault is decided.
    if (beforeFirstWrite) beforeFirstWrite();
    if (!Next({Call::Replace, 0, bytes.size()})) return Fails();
    Expected<std::unique_ptr<Replacement>> inner =
        inner_layer().WriteReplacement(target, prefix, original, bytes);
    if (!inner) return inner;
    return std::unique_ptr<Replacement>(
        std::make_unique<FaultyReplacement>(*this, std::move(*inner)));
}

IoStatus FaultyFileLayer::MakeFolder(const std::string& folder) {
    // Marked as own, so Count, Bytes and First pass over it, while it still takes a number in the
    // sequence and can be made to fail.
    if (!Next({Call::MakeFolder, 0, 0, true})) return Injected();
    return inner_layer().MakeFolder(folder);
}

IoStatus FaultyFileLayer::CheckOwnFolder(const std::string& folder) {
    if (!Next({Call::CheckOwnFolder, 0, 0, true})) return Injected();
    return inner_layer().CheckOwnFolder(folder);
}

Expected<NewFile> FaultyFileLayer::CreateUnique(const std::string& folder,
                                                const std::string& prefix) {
    if (!Next({Call::CreateUnique, 0, 0, true})) return Fails();
    Expected<NewFile> made = inner_layer().CreateUnique(folder, prefix);
    // Wrapped as the program's own file: its calls are numbered and can fail, but the hooks for
    // writes into a state do not run.
    if (made) made->file = std::make_unique<FaultyFile>(*this, std::move(made->file), true);
    return made;
}

Expected<std::vector<std::uint8_t>> FaultyFileLayer::ReadWhole(const std::string& path,
                                                               std::uint64_t limit) {
    if (!Next({Call::ReadWhole, 0, 0, true})) return Fails();
    return inner_layer().ReadWhole(path, limit);
}

IoStatus FaultyFileLayer::RemoveUnheld(const std::string& path) {
    if (!Next({Call::RemoveUnheld, 0, 0, true})) return Injected();
    return inner_layer().RemoveUnheld(path);
}

IoStatus FaultyFileLayer::Rename(const std::string& from, const std::string& to) {
    if (!Next({Call::Rename, 0, 0, true})) return Injected();
    return inner_layer().Rename(from, to);
}

IoStatus FaultyFileLayer::Remove(const std::string& path) {
    if (!Next({Call::Remove, 0, 0, true})) return Injected();
    return inner_layer().Remove(path);
}

IoStatus FaultyFileLayer::SyncFolder(const std::string& folder) {
    if (!Next({Call::SyncFolder, 0, 0, true})) return Injected();
    return inner_layer().SyncFolder(folder);
}

Expected<std::vector<std::string>> FaultyFileLayer::List(const std::string& folder) {
    if (!Next({Call::List, 0, 0, true})) return Fails();
    return inner_layer().List(folder);
}

void FaultyFileLayer::Pause(std::chrono::milliseconds how_long) {
    if (onPause)
        onPause();
    else
        inner_layer().Pause(how_long);
}

bool FaultyFileLayer::Next(CallRecord record) {
    // Recorded before the decision, so a failing call counts too and the size is its 1-based
    // number. With failAt 3 and keepFailing, calls 1 and 2 pass, and 3, 4 and later ones fail.
    calls_.push_back(record);
    const int n = static_cast<int>(calls_.size());
    if (failing_.count(n) || failingKinds_.count(record.call) ||
        (keepFailingFrom_ > 0 && n >= keepFailingFrom_)) {
        failed_ = true;
        return false;
    }
    return true;
}

int FaultyFileLayer::Count(Call call) const {
    int n = 0;
    for (const CallRecord& record : calls_) n += record.call == call && !record.own;
    return n;
}

int FaultyFileLayer::CountAll(Call call) const {
    int n = 0;
    for (const CallRecord& record : calls_) n += record.call == call;
    return n;
}

// Adds up the lengths asked for, so a write that failed half-way counts in full.
std::uint64_t FaultyFileLayer::Bytes(Call call) const {
    std::uint64_t n = 0;
    for (const CallRecord& record : calls_)
        n += record.call == call && !record.own ? record.length : 0;
    return n;
}

// The number is the place in the whole sequence, own calls included, so it can serve as failAt in
// a second run that makes the same calls.
int FaultyFileLayer::First(Call call) const {
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        if (calls_[i].call == call && !calls_[i].own) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace kelvane::fixtures

// A file layer over the system's that counts every call and can be told to fail some.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ForwardingFileLayer.h"

namespace kelvane::fixtures {

enum class Call {
    // On a state file
    Open,
    Opened,
    ReadAt,
    WriteAt,
    Flush,
    Status,
    Close,
    Lock,
    Resize,
    // A compressed state's new file: made and written, then put at the name, then the folder
    Replace,
    Commit,
    CommitSync,
    // Names and the program's own files
    Identify,
    MakeFolder,
    CheckOwnFolder,
    CreateUnique,
    ReadWhole,
    RemoveUnheld,
    Rename,
    Remove,
    SyncFolder,
    List,
};

struct CallRecord {
    Call call;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool own = false;  // a call on a file of the program's own (a journal), not on a state
};

class FaultyFileLayer final : public ForwardingFileLayer {
  public:
    // failAt: the 1-based number of the call that fails (0: none). A failing write first
    // writes half of its bytes, as a disk that fills up part-way would.
    // keepFailing: every call from failAt on fails, as on a disk that has gone away.
    explicit FaultyFileLayer(int failAt = 0, bool keepFailing = false)
        : keepFailingFrom_(keepFailing ? failAt : 0) {
        if (failAt > 0) failing_.insert(failAt);
    }
    // Exactly the calls numbered in `failing` fail.
    explicit FaultyFileLayer(std::set<int> failing) : failing_(std::move(failing)) {}
    // Over another layer than the system's, failing nothing until told.
    explicit FaultyFileLayer(FileLayer& inner) : ForwardingFileLayer(inner) {}

    // From the first write on, every write fails having written nothing, as a write into a
    // hole of a full disk, or past the file-size limit, does; reads still work.
    void FailWritesWithoutWriting() { writesFailWhole_ = true; }
    // Every call of this kind fails, whatever its number.
    void FailEvery(Call call) { failingKinds_.insert(call); }
    // Runs just before the first write reaches a state: a stand-in for another program.
    std::function<void()> beforeFirstWrite;
    // Runs after each write that reached a state, with its 1-based number among them: a
    // place for the program to die, or to wait.
    std::function<void(int)> afterWrite;
    // Runs right before a new file takes a compressed state's name, and right after.
    std::function<void()> beforeCommit;
    std::function<void()> afterCommit;
    // False: a new file never takes the name of a state that is open (as on Windows where
    // another handle does not share deletion, under Wine, on some network shares); each
    // commit fails with NameHeld, leaving both files as they are.
    bool replacesOpenNames = true;
    // Runs before each open of a state, with the mode asked for.
    std::function<void(OpenMode)> beforeOpen;
    // Runs instead of each pause while a lock is awaited.
    std::function<void()> onPause;

    Expected<std::unique_ptr<OpenFile>> Open(const std::string& path, OpenMode mode) override;
    Expected<FileStatus> Identify(const std::string& path) override;
    Expected<std::unique_ptr<Replacement>> WriteReplacement(
        const std::string& target, const std::string& prefix, OpenFile& original,
        std::span<const std::uint8_t> bytes) override;
    IoStatus MakeFolder(const std::string& folder) override;
    IoStatus CheckOwnFolder(const std::string& folder) override;
    Expected<NewFile> CreateUnique(const std::string& folder, const std::string& prefix) override;
    Expected<std::vector<std::uint8_t>> ReadWhole(const std::string& path,
                                                  std::uint64_t limit) override;
    IoStatus RemoveUnheld(const std::string& path) override;
    IoStatus Rename(const std::string& from, const std::string& to) override;
    IoStatus Remove(const std::string& path) override;
    IoStatus SyncFolder(const std::string& folder) override;
    Expected<std::vector<std::string>> List(const std::string& folder) override;
    void Pause(std::chrono::milliseconds how_long) override;

    const std::vector<CallRecord>& calls() const { return calls_; }
    bool failed() const { return failed_; }
    // Calls and bytes on states, not on the program's own files.
    int Count(Call call) const;
    std::uint64_t Bytes(Call call) const;  // bytes read or written by that kind of call
    // The 1-based number of the first call of that kind on a state, 0 if there was none.
    int First(Call call) const;
    // The same, on any file.
    int CountAll(Call call) const;

    // Used by the wrapped files: records the call, and false when it is to fail.
    bool Next(CallRecord record);
    bool writesFailWhole() const { return writesFailWhole_; }

  private:
    std::set<int> failing_;
    std::set<Call> failingKinds_;
    int keepFailingFrom_ = 0;
    bool writesFailWhole_ = false;
    bool failed_ = false;
    std::vector<CallRecord> calls_;
};

inline const char* kInjectedFault = "injected fault";

}  // namespace kelvane::fixtures

// A file layer over the system's that counts every call and can be told to fail some.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FileLayer.h"

namespace kelvane::fixtures {

enum class Call { Open, Opened, ReadAt, WriteAt, Flush, Status, Close, Replace };

struct CallRecord {
    Call call;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

class FaultyFileLayer final : public FileLayer {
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

    // From the first write on, every write fails having written nothing, as a write into a
    // hole of a full disk, or past the file-size limit, does; reads still work.
    void FailWritesWithoutWriting() { writesFailWhole_ = true; }
    // Runs just before the first write reaches the file: a stand-in for another program.
    std::function<void()> beforeFirstWrite;
    // Runs after each write that reached the file, with its 1-based number among the writes:
    // a place for the program to die.
    std::function<void(int)> afterWrite;

    IoStatus Open(const std::string& path, OpenMode mode, std::unique_ptr<OpenFile>& file) override;
    IoStatus Replace(const std::string& path, OpenFile& original,
                     std::span<const std::uint8_t> bytes, bool& renamed) override;

    const std::vector<CallRecord>& calls() const { return calls_; }
    bool failed() const { return failed_; }
    int Count(Call call) const;
    std::uint64_t Bytes(Call call) const;  // bytes read or written by that kind of call
    // The 1-based number of the first call of that kind, 0 if there was none.
    int First(Call call) const;

    // Used by the wrapped files: records the call, and false when it is to fail.
    bool Next(CallRecord record);
    bool writesFailWhole() const { return writesFailWhole_; }

  private:
    std::set<int> failing_;
    int keepFailingFrom_ = 0;
    bool writesFailWhole_ = false;
    bool failed_ = false;
    std::vector<CallRecord> calls_;
};

inline const char* kInjectedFault = "injected fault";

}  // namespace kelvane::fixtures

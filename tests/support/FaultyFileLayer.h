// A file layer over the system's that counts every call and can be told to fail one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileLayer.h"

namespace kelvane::testing {

enum class Call { Open, Size, ReadAt, WriteAt, Flush, Close };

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
        : failAt_(failAt), keepFailing_(keepFailing) {}

    IoStatus Open(const std::string& path, OpenMode mode, std::unique_ptr<OpenFile>& file) override;

    const std::vector<CallRecord>& calls() const { return calls_; }
    bool failed() const { return failed_; }
    int Count(Call call) const;
    std::uint64_t Bytes(Call call) const;  // bytes read or written by that kind of call

    // Used by the wrapped files.
    bool Next(CallRecord record);

  private:
    int failAt_;
    bool keepFailing_;
    bool failed_ = false;
    std::vector<CallRecord> calls_;
};

inline const char* kInjectedFault = "injected fault";

}  // namespace kelvane::testing

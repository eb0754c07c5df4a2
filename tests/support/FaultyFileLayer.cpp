#include "FaultyFileLayer.h"

namespace kelvane::fixtures {
namespace {

IoStatus Injected() { return IoStatus::System(kInjectedFault); }

class FaultyFile final : public OpenFile {
  public:
    FaultyFile(FaultyFileLayer& layer, std::unique_ptr<OpenFile> inner)
        : layer_(layer), inner_(std::move(inner)) {}

    IoStatus Opened(FileStatus& status) override {
        if (!layer_.Next({Call::Opened})) return Injected();
        return inner_->Opened(status);
    }
    IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        if (!layer_.Next({Call::ReadAt, offset, into.size()})) return Injected();
        return inner_->ReadAt(offset, into);
    }
    IoStatus WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        if (layer_.beforeFirstWrite && !wrote_) layer_.beforeFirstWrite();
        wrote_ = true;
        if (layer_.writesFailWhole()) {
            layer_.Next({Call::WriteAt, offset, bytes.size()});
            return IoStatus::System("File too large");
        }
        if (!layer_.Next({Call::WriteAt, offset, bytes.size()})) {
            inner_->WriteAt(offset, bytes.first(bytes.size() / 2));
            return Injected();
        }
        IoStatus status = inner_->WriteAt(offset, bytes);
        if (layer_.afterWrite) layer_.afterWrite(layer_.Count(Call::WriteAt));
        return status;
    }
    IoStatus Flush() override {
        if (!layer_.Next({Call::Flush})) return Injected();
        return inner_->Flush();
    }
    IoStatus Status(FileStatus& status) override {
        if (!layer_.Next({Call::Status})) return Injected();
        return inner_->Status(status);
    }
    IoStatus Close() override {
        // A failing close still releases the file, as close(2) does.
        const bool ok = layer_.Next({Call::Close});
        IoStatus status = inner_->Close();
        return ok ? status : Injected();
    }

    OpenFile& inner() { return *inner_; }

  private:
    FaultyFileLayer& layer_;
    std::unique_ptr<OpenFile> inner_;
    bool wrote_ = false;
};

}  // namespace

IoStatus FaultyFileLayer::Open(const std::string& path, OpenMode mode,
                               std::unique_ptr<OpenFile>& file) {
    if (!Next({Call::Open})) return Injected();
    std::unique_ptr<OpenFile> inner;
    if (IoStatus status = SystemFiles().Open(path, mode, inner); !status) return status;
    file = std::make_unique<FaultyFile>(*this, std::move(inner));
    return IoStatus::Ok();
}

IoStatus FaultyFileLayer::Replace(const std::string& path, OpenFile& original,
                                  std::span<const std::uint8_t> bytes, bool& renamed) {
    renamed = false;
    if (beforeFirstWrite) beforeFirstWrite();
    if (!Next({Call::Replace, 0, bytes.size()})) return Injected();
    return SystemFiles().Replace(path, static_cast<FaultyFile&>(original).inner(), bytes, renamed);
}

bool FaultyFileLayer::Next(CallRecord record) {
    calls_.push_back(record);
    const int n = static_cast<int>(calls_.size());
    if (failing_.count(n) || (keepFailingFrom_ > 0 && n >= keepFailingFrom_)) {
        failed_ = true;
        return false;
    }
    return true;
}

int FaultyFileLayer::Count(Call call) const {
    int n = 0;
    for (const CallRecord& record : calls_) n += record.call == call;
    return n;
}

std::uint64_t FaultyFileLayer::Bytes(Call call) const {
    std::uint64_t n = 0;
    for (const CallRecord& record : calls_) n += record.call == call ? record.length : 0;
    return n;
}

int FaultyFileLayer::First(Call call) const {
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        if (calls_[i].call == call) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace kelvane::fixtures

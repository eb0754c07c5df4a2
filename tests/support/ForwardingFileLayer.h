// A file layer that hands every call to another one: the base of the tests' and the
// benchmarks' layers, which change the few calls they are about.
#pragma once

#include <memory>

#include "FileLayer.h"

namespace kelvane::fixtures {

class ForwardingFile : public OpenFile {
  public:
    explicit ForwardingFile(std::unique_ptr<OpenFile> inner) : inner_(std::move(inner)) {}
    IoStatus Opened(FileStatus& status) override { return inner_->Opened(status); }
    IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        return inner_->ReadAt(offset, into);
    }
    IoStatus WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        return inner_->WriteAt(offset, bytes);
    }
    IoStatus Flush() override { return inner_->Flush(); }
    IoStatus Status(FileStatus& status) override { return inner_->Status(status); }
    IoStatus Lock() override { return inner_->Lock(); }
    IoStatus Close() override { return inner_->Close(); }
    OpenFile& Inner() override { return inner_->Inner(); }

  private:
    std::unique_ptr<OpenFile> inner_;
};

class ForwardingFileLayer : public FileLayer {
  public:
    explicit ForwardingFileLayer(FileLayer& inner = SystemFiles()) : inner_(inner) {}

    IoStatus Open(const std::string& path, OpenMode mode,
                  std::unique_ptr<OpenFile>& file) override {
        return inner_.Open(path, mode, file);
    }
    std::string Resolve(const std::string& path) override { return inner_.Resolve(path); }
    IoStatus Identify(const std::string& path, FileStatus& status) override {
        return inner_.Identify(path, status);
    }
    IoStatus WriteReplacement(const std::string& target, const std::string& prefix,
                              OpenFile& original, std::span<const std::uint8_t> bytes,
                              std::unique_ptr<Replacement>& replacement) override {
        return inner_.WriteReplacement(target, prefix, original, bytes, replacement);
    }
    IoStatus MakeFolder(const std::string& folder) override { return inner_.MakeFolder(folder); }
    IoStatus CheckOwnFolder(const std::string& folder) override {
        return inner_.CheckOwnFolder(folder);
    }
    IoStatus CreateUnique(const std::string& folder, const std::string& prefix,
                          std::unique_ptr<OpenFile>& file, std::string& path) override {
        return inner_.CreateUnique(folder, prefix, file, path);
    }
    IoStatus ReadWhole(const std::string& path, std::uint64_t limit,
                       std::vector<std::uint8_t>& bytes) override {
        return inner_.ReadWhole(path, limit, bytes);
    }
    IoStatus RemoveUnheld(const std::string& path) override { return inner_.RemoveUnheld(path); }
    IoStatus Rename(const std::string& from, const std::string& to) override {
        return inner_.Rename(from, to);
    }
    IoStatus Remove(const std::string& path) override { return inner_.Remove(path); }
    IoStatus SyncFolder(const std::string& folder) override { return inner_.SyncFolder(folder); }
    IoStatus List(const std::string& folder, std::vector<std::string>& names) override {
        return inner_.List(folder, names);
    }
    std::int64_t Now() override { return inner_.Now(); }
    void Pause(std::chrono::milliseconds how_long) override { inner_.Pause(how_long); }

  protected:
    FileLayer& inner_layer() { return inner_; }

  private:
    FileLayer& inner_;
};

}  // namespace kelvane::fixtures

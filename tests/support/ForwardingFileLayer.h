// A file layer that hands every call to another one: the base of the tests' and the
// benchmarks' layers, which change the few calls they are about.
#pragma once

#include <memory>

#include "disk/FileLayer.h"

namespace kelvane::fixtures {

// Passes calls on a file or a file layer to another object of the same interface, with arguments
// and results unchanged, so that a subclass overrides just what it is about. The file wrapper owns
// the file behind it, while the layer borrows its inner layer, which must outlive it. The two are
// not tied together: files opened through the layer come back as the inner layer made them, so a
// subclass that wants to see their calls has to wrap them itself in Open and CreateUnique.
class ForwardingFile : public OpenFile {
  public:
    explicit ForwardingFile(std::unique_ptr<OpenFile> inner) : inner_(std::move(inner)) {}
    Expected<FileStatus> Opened() override { return inner_->Opened(); }
    IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        return inner_->ReadAt(offset, into);
    }
    IoStatus WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        return inner_->WriteAt(offset, bytes);
    }
    IoStatus Resize(std::uint64_t length) override { return inner_->Resize(length); }
    IoStatus Flush() override { return inner_->Flush(); }
    Expected<FileStatus> Status() override { return inner_->Status(); }
    IoStatus Lock() override { return inner_->Lock(); }
    IoStatus Close() override { return inner_->Close(); }
    // Asks the inner file instead of returning itself, so a stack of wrappers of this kind is
    // peeled off down to the file at its end.
    OpenFile& Inner() override { return inner_->Inner(); }

  private:
    std::unique_ptr<OpenFile> inner_;
};

class ForwardingFileLayer : public FileLayer {
  public:
    // Without an argument the calls go to the system's files. A temporary must not be passed, as a
    // reference to it is kept.
    explicit ForwardingFileLayer(FileLayer& inner = SystemFiles()) : inner_(inner) {}

    Expected<std::unique_ptr<OpenFile>> Open(const std::string& path, OpenMode mode) override {
        return inner_.Open(path, mode);
    }
    std::string Resolve(const std::string& path) override { return inner_.Resolve(path); }
    Expected<FileStatus> Identify(const std::string& path) override {
        return inner_.Identify(path);
    }
    Expected<std::unique_ptr<Replacement>> WriteReplacement(
        const std::string& target, const std::string& prefix, OpenFile& original,
        std::span<const std::uint8_t> bytes) override {
        return inner_.WriteReplacement(target, prefix, original, bytes);
    }
    IoStatus MakeFolder(const std::string& folder) override { return inner_.MakeFolder(folder); }
    IoStatus CheckOwnFolder(const std::string& folder) override {
        return inner_.CheckOwnFolder(folder);
    }
    Expected<NewFile> CreateUnique(const std::string& folder, const std::string& prefix) override {
        return inner_.CreateUnique(folder, prefix);
    }
    Expected<std::vector<std::uint8_t>> ReadWhole(const std::string& path,
                                                  std::uint64_t limit) override {
        return inner_.ReadWhole(path, limit);
    }
    IoStatus RemoveUnheld(const std::string& path) override { return inner_.RemoveUnheld(path); }
    IoStatus Rename(const std::string& from, const std::string& to) override {
        return inner_.Rename(from, to);
    }
    IoStatus Remove(const std::string& path) override { return inner_.Remove(path); }
    IoStatus SyncFolder(const std::string& folder) override { return inner_.SyncFolder(folder); }
    Expected<std::vector<std::string>> List(const std::string& folder) override {
        return inner_.List(folder);
    }
    std::int64_t Now() override { return inner_.Now(); }
    void Pause(std::chrono::milliseconds how_long) override { inner_.Pause(how_long); }

  protected:
    // Subclasses call the inner layer through this when they have done their own part, since the
    // reference itself is private.
    FileLayer& inner_layer() { return inner_; }

  private:
    FileLayer& inner_;
};

}  // namespace kelvane::fixtures

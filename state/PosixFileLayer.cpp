#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

#include "FileLayer.h"

namespace kelvane {
namespace {

IoStatus SystemError(int error) { return IoStatus::System(std::generic_category().message(error)); }

class PosixFile final : public OpenFile {
  public:
    PosixFile(int fd, const struct stat& info) : fd_(fd), opened_(StatusOf(info)) {}
    ~PosixFile() override {
        if (fd_ >= 0) ::close(fd_);
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // As the open's type check read it.
    IoStatus Opened(FileStatus& status) override {
        status = opened_;
        return IoStatus::Ok();
    }

    IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        std::size_t done = 0;
        while (done < into.size()) {
            const ssize_t n = ::pread(fd_, into.data() + done, into.size() - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return SystemError(errno);
            if (n == 0) return IoStatus::Failed(IoProblem::EndOfFile);
            done += static_cast<std::size_t>(n);
        }
        return IoStatus::Ok();
    }

    IoStatus WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return SystemError(n < 0 ? errno : EIO);
            done += static_cast<std::size_t>(n);
        }
        return IoStatus::Ok();
    }

    IoStatus Flush() override {
        // The length never changes, so the data is all that must reach the disk.
        if (::fdatasync(fd_) != 0) return SystemError(errno);
        return IoStatus::Ok();
    }

    IoStatus Status(FileStatus& status) override {
        struct stat info {};
        if (::fstat(fd_, &info) != 0) return SystemError(errno);
        status = StatusOf(info);
        return IoStatus::Ok();
    }

    IoStatus Close() override {
        const int fd = fd_;
        fd_ = -1;
        // On Linux the descriptor is released even when close reports EINTR.
        if (::close(fd) != 0 && errno != EINTR) return SystemError(errno);
        return IoStatus::Ok();
    }

  private:
    static FileStatus StatusOf(const struct stat& info) {
        return {static_cast<std::uint64_t>(info.st_size),
                static_cast<std::uint64_t>(info.st_nlink),
                static_cast<std::uint64_t>(info.st_dev),
                static_cast<std::uint64_t>(info.st_ino),
                static_cast<std::uint32_t>(info.st_mode & 07777),
                info.st_uid,
                info.st_gid};
    }

    int fd_;
    FileStatus opened_;
};

class PosixFileLayer final : public FileLayer {
  public:
    PosixFileLayer() {
        // A write past the file-size limit (ulimit -f) would otherwise kill the program in
        // the middle of a save; ignored, it fails with EFBIG and the save puts back what it
        // had written.
        std::signal(SIGXFSZ, SIG_IGN);
    }

    IoStatus Open(const std::string& path, OpenMode mode,
                  std::unique_ptr<OpenFile>& file) override {
        // O_NONBLOCK keeps a FIFO from blocking the open; on the regular files that get past
        // the check below it has no effect. No O_CREAT: a missing file is reported, never
        // created.
        const int access = mode == OpenMode::Read ? O_RDONLY : O_RDWR;
        const int fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return SystemError(errno);
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            return SystemError(error);
        }
        auto opened = std::make_unique<PosixFile>(fd, info);
        if (S_ISDIR(info.st_mode)) return SystemError(EISDIR);
        if (!S_ISREG(info.st_mode)) return IoStatus::Failed(IoProblem::NotRegularFile);
        file = std::move(opened);
        return IoStatus::Ok();
    }

    IoStatus Replace(const std::string& path, OpenFile& original,
                     std::span<const std::uint8_t> bytes, bool& renamed) override {
        renamed = false;
        FileStatus old;
        if (IoStatus status = original.Opened(old); !status) return status;
        const std::string folder = FolderOf(path);
        // A name of the program's own: nothing of the state's name goes into it.
        std::string temporary = folder + "/.kelvane-sse-XXXXXX";
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) return SystemError(errno);
        const auto fail = [&](int error) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return SystemError(error);
        };
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return fail(n < 0 ? errno : EIO);
            done += static_cast<std::size_t>(n);
        }
        // The old file's owner and mode; an ordinary user may keep an owner only if it is
        // already theirs.
        if (::fchown(fd, old.owner, old.group) != 0 &&
            (old.owner != ::geteuid() || old.group != ::getegid())) {
            return fail(errno);
        }
        if (::fchmod(fd, old.mode) != 0) return fail(errno);
        if (::fsync(fd) != 0) return fail(errno);
        struct stat now {};
        if (::stat(path.c_str(), &now) != 0 || std::uint64_t(now.st_dev) != old.device ||
            std::uint64_t(now.st_ino) != old.inode) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return IoStatus::Failed(IoProblem::FileReplaced);
        }
        if (::close(fd) != 0 && errno != EINTR) {
            const int error = errno;
            ::unlink(temporary.c_str());
            return SystemError(error);
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            return SystemError(error);
        }
        renamed = true;
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return SystemError(errno);
        const int synced = ::fsync(dir) == 0 ? 0 : errno;
        ::close(dir);
        return synced == 0 ? IoStatus::Ok() : SystemError(synced);
    }

  private:
    static std::string FolderOf(const std::string& path) {
        const std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos) return ".";
        return slash == 0 ? "/" : path.substr(0, slash);
    }
};

}  // namespace

FileLayer& SystemFiles() {
    static PosixFileLayer files;
    return files;
}

}  // namespace kelvane

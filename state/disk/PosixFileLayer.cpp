#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "disk/FileLayer.h"

namespace kelvane {
namespace {

IoStatus SystemError(int error) { return IoStatus::System(std::generic_category().message(error)); }

// For the calls that ask after a name: a name that leads nowhere is Missing (with the
// system's words), which the callers tell from a failure.
IoStatus NameError(int error) {
    IoStatus status = SystemError(error);
    if (error == ENOENT || error == ENOTDIR) status.problem = IoProblem::Missing;
    if (error == EACCES || error == EPERM) status.problem = IoProblem::Denied;
    return status;
}

FileStatus StatusOf(const struct stat& info) {
    FileStatus status;
    status.size = static_cast<std::uint64_t>(info.st_size);
    status.links = static_cast<std::uint64_t>(info.st_nlink);
    status.id = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    status.modified =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return status;
}

IoStatus WriteAll(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return SystemError(n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    return IoStatus::Ok();
}

// Whether the name itself (a link at it is not followed) still is the file opened as
// `opened`: for the program's own files, which are never links.
bool NameIsFile(const std::string& name, const struct stat& opened) {
    struct stat named {};
    return ::lstat(name.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// flock's lock belongs to the open file description, so the system drops it when the last
// descriptor of it closes, which is at the latest when the process ends.
IoStatus LockDescriptor(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return IoStatus::Failed(IoProblem::Busy);
        // A file system without locks (some network shares): nothing to coordinate with.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return IoStatus::Ok();
        return SystemError(errno);
    }
    return IoStatus::Ok();
}

class PosixFile final : public OpenFile {
  public:
    // `whole`: a flush makes all of the file durable, its metadata too, as a file just made
    // needs; a state's flush need only make its data durable.
    PosixFile(int fd, const struct stat& info, bool whole = false)
        : fd_(fd), opened_(StatusOf(info)), whole_(whole) {}
    ~PosixFile() override {
        if (fd_ >= 0) ::close(fd_);
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // As the open's type check read it.
    Expected<FileStatus> Opened() override { return opened_; }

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
        return WriteAll(fd_, bytes, offset);
    }

    IoStatus Resize(std::uint64_t length) override {
        while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
            if (errno != EINTR) return SystemError(errno);
        }
        return IoStatus::Ok();
    }

    IoStatus Flush() override {
        // Its data is all that must reach the disk: fdatasync also flushes a new length,
        // which reading the data needs.
        if ((whole_ ? ::fsync(fd_) : ::fdatasync(fd_)) != 0) return SystemError(errno);
        return IoStatus::Ok();
    }

    Expected<FileStatus> Status() override {
        struct stat info {};
        if (::fstat(fd_, &info) != 0) return Unexpected(SystemError(errno));
        return StatusOf(info);
    }

    IoStatus Lock() override { return LockDescriptor(fd_); }

    IoStatus Close() override {
        const int fd = fd_;
        fd_ = -1;
        // On Linux the descriptor is released even when close reports EINTR.
        if (::close(fd) != 0 && errno != EINTR) return SystemError(errno);
        return IoStatus::Ok();
    }

    int descriptor() const { return fd_; }

  private:
    int fd_;
    FileStatus opened_;
    bool whole_;
};

// Copies every extended attribute of one open file to another: the ACL is one of them
// (system.posix_acl_access), and it is copied last, so that the group bits of the new
// file's mode are the old ACL's mask, as they were.
int CopyAttributes(int from, int to) {
    std::vector<char> names(4096);
    ssize_t length = 0;
    while ((length = ::flistxattr(from, names.data(), names.size())) < 0 && errno == ERANGE)
        names.resize(names.size() * 4);
    if (length < 0) return errno == ENOTSUP ? 0 : errno;
    std::vector<std::string> order;
    std::string acl;
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(&names[at])) + 1) {
        const std::string name(&names[at]);
        if (name == "system.posix_acl_access")
            acl = name;
        else
            order.push_back(name);
    }
    if (!acl.empty()) order.push_back(acl);
    std::vector<char> value(4096);
    for (const std::string& name : order) {
        ssize_t size = 0;
        while ((size = ::fgetxattr(from, name.c_str(), value.data(), value.size())) < 0 &&
               errno == ERANGE)
            value.resize(value.size() * 4);
        if (size < 0) return errno;
        if (::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0)
            return errno;
    }
    return 0;
}

int SyncFolderOf(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

// Whether the path, following links as a state's path may, leads to `file`.
bool PathLeadsTo(const std::string& path, const FileStatus& file) {
    struct stat now {};
    return ::stat(path.c_str(), &now) == 0 && StatusOf(now).id == file.id;
}

// Why a new file could not take a state's name: a network share may refuse to replace a file
// that is open (EBUSY, ETXTBSY), which is NameHeld.
IoStatus RenameError(int error) {
    IoStatus status = SystemError(error);
    if (error == EBUSY || error == ETXTBSY) status.problem = IoProblem::NameHeld;
    return status;
}

class PosixReplacement final : public Replacement {
  public:
    PosixReplacement(int fd, std::string temporary, std::string target)
        : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {}
    ~PosixReplacement() override {
        if (!committed_) ::unlink(temporary_.c_str());
        ::close(fd_);  // and with it the lock that marks the new file as in use
    }
    PosixReplacement(const PosixReplacement&) = delete;
    PosixReplacement& operator=(const PosixReplacement&) = delete;

    CommitResult Commit(OpenFile& original) override {
        using State = CommitResult::State;
        const Expected<FileStatus> known = original.Opened();
        if (!known) return CommitResult::Of(State::NotMoved, known.error());
        const FileStatus& opened = *known;
        if (!PathLeadsTo(target_, opened)) return CommitResult::Of(State::NameTaken);
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) ==
            0) {
            committed_ = true;
            // The old file now has the temporary name, unless another program put a file at
            // the name between the check and the exchange; either way nothing is lost yet.
            const Expected<FileStatus> now = original.Status();
            const bool unchanged = PathLeadsTo(temporary_, opened) && now &&
                                   now->size == opened.size && now->modified == opened.modified;
            if (!unchanged) {
                if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(),
                                RENAME_EXCHANGE) != 0) {
                    return CommitResult::Of(State::OverTheirs);  // the new file keeps the name
                }
                committed_ = false;
                return CommitResult::Of(State::NameTaken);
            }
            if (::unlink(temporary_.c_str()) != 0)
                return CommitResult::Of(State::Unchecked, SystemError(errno));
            return CommitResult::Of(State::Committed);
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return CommitResult::Of(State::NotMoved, RenameError(errno));
        // A file system that cannot exchange names: a plain rename, checked afterwards.
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            return CommitResult::Of(State::NotMoved, RenameError(errno));
        committed_ = true;
        return CheckedAfterTheRename(original, opened);
    }

    IoStatus SyncFolder() override {
        if (const int error = SyncFolderOf(FolderOf(target_))) return SystemError(error);
        return IoStatus::Ok();
    }

  private:
    int fd_;
    std::string temporary_, target_;
    bool committed_ = false;
};

class PosixFileLayer final : public FileLayer {
  public:
    PosixFileLayer() {
        // A write past the file-size limit (ulimit -f) would otherwise kill the program in
        // the middle of a save; ignored, it fails with EFBIG and the save puts back what it
        // had written.
        std::signal(SIGXFSZ, SIG_IGN);
    }

    Expected<std::unique_ptr<OpenFile>> Open(const std::string& path, OpenMode mode) override {
        // O_NONBLOCK keeps a FIFO from blocking the open; on the regular files that get past
        // the check below it has no effect. No O_CREAT: a missing file is reported, never
        // created.
        const int access = mode == OpenMode::Read ? O_RDONLY : O_RDWR;
        const int fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return Unexpected(NameError(errno));
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            return Unexpected(SystemError(error));
        }
        auto opened = std::make_unique<PosixFile>(fd, info);
        if (S_ISDIR(info.st_mode)) return Unexpected(SystemError(EISDIR));
        if (!S_ISREG(info.st_mode)) return Unexpected(IoStatus::Failed(IoProblem::NotRegularFile));
        return std::unique_ptr<OpenFile>(std::move(opened));
    }

    std::string Resolve(const std::string& path) override {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
        if (!path.empty() && path[0] == '/') return path;
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here)) return path;
        return std::string(here) + "/" + path;
    }

    Expected<FileStatus> Identify(const std::string& path) override {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return Unexpected(NameError(errno));
        return StatusOf(info);
    }

    Expected<std::unique_ptr<Replacement>> WriteReplacement(
        const std::string& target, const std::string& prefix, OpenFile& original,
        std::span<const std::uint8_t> bytes) override {
        const int from = static_cast<PosixFile&>(original.Inner()).descriptor();
        struct stat old {};
        if (::fstat(from, &old) != 0) return Unexpected(SystemError(errno));
        std::string temporary = JoinPath(FolderOf(target), prefix + "XXXXXX");
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) return Unexpected(SystemError(errno));
        // From here on the replacement owns the new file: a failure removes it.
        auto made = std::make_unique<PosixReplacement>(fd, temporary, target);
        if (IoStatus status = LockDescriptor(fd); !status) return Unexpected(status);
        if (IoStatus status = WriteAll(fd, bytes, 0); !status) return Unexpected(status);
        // The old file's owner and mode; an ordinary user may keep an owner only if it is
        // already theirs. The new file never gets more than the old one allowed.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
            (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
            return Unexpected(SystemError(errno));
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) return Unexpected(SystemError(errno));
        if (const int error = CopyAttributes(from, fd)) return Unexpected(SystemError(error));
        if (::fsync(fd) != 0) return Unexpected(SystemError(errno));
        return std::unique_ptr<Replacement>(std::move(made));
    }

    IoStatus MakeFolder(const std::string& folder) override {
        for (std::size_t at = 1; at <= folder.size(); ++at) {
            if (at != folder.size() && folder[at] != '/') continue;
            const std::string part = folder.substr(0, at);
            if (::mkdir(part.c_str(), 0700) == 0) {
                // A new folder's entry lives in its parent: until that is on disk, a power
                // loss may take the folder, and whatever is written into it, away.
                if (const int error = SyncFolderOf(FolderOf(part))) return SystemError(error);
            } else if (errno != EEXIST) {
                return SystemError(errno);
            }
        }
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0) return SystemError(errno);
        return S_ISDIR(info.st_mode) ? IoStatus::Ok() : SystemError(ENOTDIR);
    }

    IoStatus CheckOwnFolder(const std::string& folder) override {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // O_NOFOLLOW on a link fails with ELOOP, O_DIRECTORY on anything else that is no
            // folder with ENOTDIR; so does a path through a file, which leads nowhere.
            const int error = errno;
            struct stat named {};
            if ((error == ELOOP || error == ENOTDIR) && ::lstat(folder.c_str(), &named) == 0)
                return IoStatus::Failed(IoProblem::Link);
            return NameError(error);
        }
        struct stat info {};
        const int error = ::fstat(fd, &info) == 0 ? 0 : errno;
        ::close(fd);
        if (error) return SystemError(error);
        if (info.st_uid != ::geteuid()) return IoStatus::Failed(IoProblem::OtherOwner);
        if (info.st_mode & (S_IWGRP | S_IWOTH)) return IoStatus::Failed(IoProblem::OpenToOthers);
        return IoStatus::Ok();
    }

    Expected<NewFile> CreateUnique(const std::string& folder, const std::string& prefix) override {
        // Between the creation and the lock, another process's RemoveUnheld may take the new
        // file for a dead one's: then it holds the lock, or the name is gone, and the next
        // name is tried.
        IoStatus status = IoStatus::Failed(IoProblem::Busy);
        for (int attempt = 0; attempt < 8 && status.problem == IoProblem::Busy; ++attempt) {
            std::string name = JoinPath(folder, prefix + "XXXXXX");
            const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // 0600, O_EXCL
            if (fd < 0) return Unexpected(SystemError(errno));
            struct stat info {};
            if (::fstat(fd, &info) != 0) {
                const int error = errno;
                ::close(fd);
                ::unlink(name.c_str());
                return Unexpected(SystemError(error));
            }
            auto made = std::make_unique<PosixFile>(fd, info, true);
            status = made->Lock();
            if (status && !NameIsFile(name, info)) status = IoStatus::Failed(IoProblem::Busy);
            if (status) return NewFile{std::move(made), std::move(name)};
            if (status.problem != IoProblem::Busy) ::unlink(name.c_str());
        }
        return Unexpected(status);
    }

    Expected<std::vector<std::uint8_t>> ReadWhole(const std::string& path,
                                                  std::uint64_t limit) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0 && errno == ELOOP)  // a link
            return Unexpected(IoStatus::Failed(IoProblem::NotRegularFile));
        if (fd < 0) return Unexpected(NameError(errno));
        struct stat info {};
        const bool known = ::fstat(fd, &info) == 0;
        const int error = errno;
        PosixFile file(fd, info);  // closes the descriptor however this ends
        if (!known) return Unexpected(SystemError(error));
        if (!S_ISREG(info.st_mode)) return Unexpected(IoStatus::Failed(IoProblem::NotRegularFile));
        if (static_cast<std::uint64_t>(info.st_size) > limit)
            return Unexpected(IoStatus::Failed(IoProblem::TooLarge));
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
        if (IoStatus status = file.ReadAt(0, bytes); !status) return Unexpected(status);
        return bytes;
    }

    IoStatus RemoveUnheld(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) return NameError(errno);
        IoStatus status = LockDescriptor(fd);
        struct stat info {};
        if (status && ::fstat(fd, &info) != 0) status = SystemError(errno);
        // Only the file locked here: another may have taken the name meanwhile.
        if (status && !NameIsFile(path, info)) status = IoStatus::Failed(IoProblem::Missing);
        if (status && ::unlink(path.c_str()) != 0) status = NameError(errno);
        ::close(fd);
        return status;
    }

    IoStatus Rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) return SystemError(errno);
        return IoStatus::Ok();
    }

    IoStatus Remove(const std::string& path) override {
        if (::unlink(path.c_str()) != 0) return NameError(errno);
        return IoStatus::Ok();
    }

    IoStatus SyncFolder(const std::string& folder) override {
        if (const int error = SyncFolderOf(folder)) return SystemError(error);
        return IoStatus::Ok();
    }

    Expected<std::vector<std::string>> List(const std::string& folder) override {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return Unexpected(NameError(errno));
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
        return names;
    }

    std::int64_t Now() override {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    void Pause(std::chrono::milliseconds how_long) override {
        std::this_thread::sleep_for(how_long);
    }
};

}  // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::optional<std::string> UserStateFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') return state;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.local/state";
    return std::nullopt;
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

FileLayer& SystemFiles() {
    static PosixFileLayer files;
    return files;
}

}  // namespace kelvane

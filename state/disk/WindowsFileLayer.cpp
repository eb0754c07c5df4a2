// The file layer on Windows. Paths cross the seam as UTF-8 and are widened here. Every
// state is opened sharing reading, writing and deleting, so that the editor never blocks the
// emulator; the editors' lock is one byte far past the end of any file, as Windows' locks
// are mandatory and a lock over the data would fail the emulator's reads; a new file takes a
// state's name by a rename of its open handle; a folder needs (and allows) no flush.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>
#include <thread>

#include "disk/FileLayer.h"
#include "disk/WindowsSystemCalls.h"

#ifndef FILE_RENAME_FLAG_IGNORE_READONLY_ATTRIBUTE
#define FILE_RENAME_FLAG_IGNORE_READONLY_ATTRIBUTE 0x00000040
#endif
#ifndef ERROR_DIRECTORY_NOT_SUPPORTED
#define ERROR_DIRECTORY_NOT_SUPPORTED 336L
#endif

namespace kelvane {

windows::SystemCalls& windows::Calls() {
    static SystemCalls calls;
    return calls;
}

namespace {

// Windows 10's information classes, by their numbers: the headers name them only for a
// later _WIN32_WINNT than the program needs.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// The byte the editors lock: past the end of any state, and of any file a FAT disk holds.
constexpr std::uint64_t kLockByte = std::uint64_t{1} << 62;
// How long a call that names a file (an open, a creation, a removal, a rename) waits out
// another program that has the file open without sharing it (a virus scanner, the search
// indexer, the C runtime's fopen), or a file being deleted, before it gives up.
constexpr std::chrono::milliseconds kShareRetry{1000};

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                          nullptr, nullptr);
    return text;
}

// A path for the wide calls: backslashes, and a long one behind "\\?\" (a drive's path) or
// "\\?\UNC\" (a share's), which lifts the limit of 260 characters. The system takes such a
// path exactly as it stands, so it is made whole first: from the current folder if it is
// relative, with "." and ".." resolved.
std::wstring PathOf(const std::string& path) {
    std::wstring wide = Widen(path);
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    if (wide.empty() || wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0)
        return wide;
    std::wstring whole(wide.size() + MAX_PATH, L'\0');  // room for the current folder
    DWORD size =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(whole.size()), whole.data(), nullptr);
    if (size >= whole.size()) {  // a current folder longer still: the size it needs
        whole.resize(size);
        size = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(whole.size()), whole.data(),
                                  nullptr);
    }
    if (size == 0 || size >= whole.size()) return wide;  // the call then says what is wrong
    whole.resize(size);
    if (whole.size() < MAX_PATH - 12) return wide;  // short enough as it was given
    if (whole.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + whole.substr(2);
    if (whole.size() >= 3 && whole[1] == L':' && whole[2] == L'\\') return L"\\\\?\\" + whole;
    return wide;
}

// The path without the "\\?\" the system puts before a resolved one.
std::string Plain(std::wstring wide) {
    if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        wide = L"\\" + wide.substr(7);
    } else if (wide.rfind(L"\\\\?\\", 0) == 0) {
        wide = wide.substr(4);
    }
    return Narrow(wide);
}

IoStatus SystemError(DWORD error) {
    return IoStatus::System(std::system_category().message(static_cast<int>(error)));
}

// For the calls that ask after a name: one that leads nowhere is Missing, one the user may
// not open Denied, and one another program holds without sharing Busy.
IoStatus NameError(DWORD error) {
    IoStatus status = SystemError(error);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY) {
        status.problem = IoProblem::Missing;
    }
    if (error == ERROR_ACCESS_DENIED) status.problem = IoProblem::Denied;
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        status.problem = IoProblem::InUse;
    return status;
}

std::int64_t FromFileTime(const LARGE_INTEGER& time) {
    // 100-nanosecond ticks since 1601 to nanoseconds since 1970.
    return (time.QuadPart - 116444736000000000LL) * 100;
}

Expected<FileStatus> StatusOf(HANDLE handle) {
    FILE_STANDARD_INFO standard{};
    FILE_BASIC_INFO basic{};
    FILE_ID_INFO id{};
    if (!::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
        !::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        return Unexpected(SystemError(::GetLastError()));
    }
    FileStatus status;
    status.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
    status.links = standard.DeletePending ? 0 : standard.NumberOfLinks;
    status.modified = FromFileTime(basic.LastWriteTime);
    if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        std::uint64_t low = 0, high = 0;
        std::memcpy(&low, id.FileId.Identifier, 8);
        std::memcpy(&high, id.FileId.Identifier + 8, 8);
        status.id = {id.VolumeSerialNumber, low, high};
    } else {
        // Systems before Windows 8 and some file systems: the 64-bit index.
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(handle, &info))
            return Unexpected(SystemError(::GetLastError()));
        status.id = {info.dwVolumeSerialNumber,
                     (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, 0};
    }
    return status;
}

// The OVERLAPPED that names `offset` to a call on a synchronous handle.
OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

// Reads or writes `size` bytes from `offset` on, in pieces of at most 1 GiB, by `call(done,
// want, moved, at)`; a piece that moves nothing ends it with `ended`.
template <typename Call>
IoStatus InPieces(std::uint64_t offset, std::size_t size, IoStatus ended, Call call) {
    for (std::size_t done = 0; done < size;) {
        OVERLAPPED at = At(offset + done);
        DWORD moved = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        if (!call(done, want, moved, at)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF) return IoStatus::Failed(IoProblem::EndOfFile);
            return SystemError(error);
        }
        if (moved == 0) return ended;
        done += moved;
    }
    return IoStatus::Ok();
}

IoStatus LockHandle(HANDLE handle) {
    OVERLAPPED at = At(kLockByte);
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return IoStatus::Ok();
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
        return IoStatus::Failed(IoProblem::Busy);
    // A file system without locks: nothing to coordinate with.
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return IoStatus::Ok();
    return SystemError(error);
}

// Runs `call` again while another program holds the file without sharing (or a scanner has
// it open for a moment), for up to kShareRetry; then its last error stands.
template <typename Call>
DWORD Retrying(Call call) {
    const auto deadline = std::chrono::steady_clock::now() + kShareRetry;
    for (;;) {
        if (call()) return ERROR_SUCCESS;
        const DWORD error = ::GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
             error != ERROR_LOCK_VIOLATION) ||
            std::chrono::steady_clock::now() >= deadline) {
            return error;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Opens `path` for `access`, sharing everything; a link at the name is followed unless
// `flags` holds FILE_FLAG_OPEN_REPARSE_POINT (then the link itself is opened). Another program
// that holds the file without sharing, or a file being deleted, is waited out (Retrying);
// then the last error stands, for GetLastError.
HANDLE OpenName(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0) {
    const std::wstring name = PathOf(path);
    HANDLE handle = INVALID_HANDLE_VALUE;
    const DWORD error = Retrying([&] {
        handle = windows::Calls().createFile(
            name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
        return handle != INVALID_HANDLE_VALUE;
    });
    if (handle == INVALID_HANDLE_VALUE) ::SetLastError(error);
    return handle;
}

class WindowsFile final : public OpenFile {
  public:
    WindowsFile(HANDLE handle, FileStatus opened) : handle_(handle), opened_(opened) {}
    ~WindowsFile() override {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    WindowsFile(const WindowsFile&) = delete;
    WindowsFile& operator=(const WindowsFile&) = delete;

    Expected<FileStatus> Opened() override { return opened_; }

    IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        return InPieces(offset, into.size(), IoStatus::Failed(IoProblem::EndOfFile),
                        [&](std::size_t done, DWORD want, DWORD& read, OVERLAPPED& at) {
                            return ::ReadFile(handle_, into.data() + done, want, &read, &at);
                        });
    }

    IoStatus WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        return InPieces(offset, bytes.size(), SystemError(ERROR_WRITE_FAULT),
                        [&](std::size_t done, DWORD want, DWORD& written, OVERLAPPED& at) {
                            return ::WriteFile(handle_, bytes.data() + done, want, &written, &at);
                        });
    }

    IoStatus Resize(std::uint64_t length) override {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
        if (!::SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end))
            return SystemError(::GetLastError());
        return IoStatus::Ok();
    }

    IoStatus Flush() override {
        if (!::FlushFileBuffers(handle_)) return SystemError(::GetLastError());
        return IoStatus::Ok();
    }

    Expected<FileStatus> Status() override { return StatusOf(handle_); }

    IoStatus Lock() override { return LockHandle(handle_); }

    IoStatus Close() override {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(handle)) return SystemError(::GetLastError());
        return IoStatus::Ok();
    }

    HANDLE handle() const { return handle_; }
    // Gives the handle up: whoever took it closes it.
    HANDLE Release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

  private:
    HANDLE handle_;
    FileStatus opened_;
};

// Whether the path, following links as a state's path may, leads to `file`.
bool PathLeadsTo(const std::string& path, const FileId& file) {
    const HANDLE handle = OpenName(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const Expected<FileStatus> status = StatusOf(handle);
    ::CloseHandle(handle);
    return status && status->id == file;
}

// Sixteen random hexadecimal digits, for a name no file has.
std::string RandomEnding() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char ending[17];
    std::snprintf(ending, sizeof ending, "%016llx", static_cast<unsigned long long>(random()));
    return ending;
}

// A name beside `path` that no file has: its name, a dot, `what` and a random ending.
std::string UniqueBeside(const std::string& path, const char* what) {
    return path + "." + what + "-" + RandomEnding();
}

// Renames the file open as `handle` to `target`, replacing what is there, with POSIX
// semantics (the old file's name goes at once, though it stays open elsewhere) where the
// file system has them, else by MoveFileExW.
DWORD RenameHandle(HANDLE handle, const std::string& from, const std::string& target) {
    const std::wstring to = PathOf(target);
    std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS |
                  FILE_RENAME_FLAG_IGNORE_READONLY_ATTRIBUTE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, to.data(), to.size() * sizeof(wchar_t));
    const auto unsupported = [](DWORD error) {
        return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
               error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
    };
    const DWORD renamed = Retrying([&] {
        return ::SetFileInformationByHandle(handle, kFileRenameInfoEx, info,
                                            static_cast<DWORD>(buffer.size()));
    });
    if (!unsupported(renamed)) return renamed;
    // Before Windows 10 (and under Wine): the same rename of the handle without POSIX
    // semantics, then by name.
    info->Flags = 0;
    info->ReplaceIfExists = TRUE;
    const DWORD legacy = Retrying([&] {
        return ::SetFileInformationByHandle(handle, FileRenameInfo, info,
                                            static_cast<DWORD>(buffer.size()));
    });
    if (!unsupported(legacy)) return legacy;
    return Retrying([&] {
        return windows::Calls().moveFile(PathOf(from).c_str(), to.c_str(),
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    });
}

// Why a new file could not take a state's name after the retries: a sharing violation or
// "access denied" is another program's handle that does not share deletion, or a system that
// does not replace an open file (no POSIX semantics, Wine): NameHeld, and the save writes the
// state into itself. Never Busy, which is another program's hold of the editors' lock.
IoStatus RenameError(DWORD error) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) {
        return IoStatus::Failed(IoProblem::NameHeld,
                                std::system_category().message(static_cast<int>(error)));
    }
    return SystemError(error);
}

class WindowsReplacement final : public Replacement {
  public:
    WindowsReplacement(HANDLE handle, std::string temporary, std::string target)
        : handle_(handle), temporary_(std::move(temporary)), target_(std::move(target)) {}
    ~WindowsReplacement() override {
        if (!committed_) {
            FILE_DISPOSITION_INFO gone{TRUE};
            ::SetFileInformationByHandle(handle_, FileDispositionInfo, &gone, sizeof gone);
        }
        ::CloseHandle(handle_);  // and with it the lock that marks the new file as in use
    }
    WindowsReplacement(const WindowsReplacement&) = delete;
    WindowsReplacement& operator=(const WindowsReplacement&) = delete;

    // There is no exchange of two names: the old file is checked after the rename, through
    // the handle still open on it.
    CommitResult Commit(OpenFile& original) override {
        using State = CommitResult::State;
        const Expected<FileStatus> known = original.Opened();
        if (!known) return CommitResult::Of(State::NotMoved, known.error());
        const FileStatus& opened = *known;
        if (!PathLeadsTo(target_, opened.id)) return CommitResult::Of(State::NameTaken);
        if (const DWORD error = RenameHandle(handle_, temporary_, target_); error != ERROR_SUCCESS)
            return CommitResult::Of(State::NotMoved, RenameError(error));
        committed_ = true;
        return CheckedAfterTheRename(original, opened);
    }

    // A folder's entries cannot be flushed on Windows; the rename went through with
    // MOVEFILE_WRITE_THROUGH where it could.
    IoStatus SyncFolder() override { return IoStatus::Ok(); }

  private:
    HANDLE handle_;
    std::string temporary_, target_;
    bool committed_ = false;
};

// Copies the old file's discretionary access list onto the new one: never more permission
// than it had. The owner is the user's, as it was when the user could write the old one.
DWORD CopySecurity(HANDLE from, HANDLE to) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = ::GetSecurityInfo(from, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) return error;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    error = ::SetSecurityInfo(to, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
    ::LocalFree(descriptor);
    return error;
}

// The user this process runs as, and whether a folder's owner is that user (or the
// Administrators group, which owns what an elevated process makes).
bool OwnedByTheUser(PSID owner) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    std::vector<std::uint8_t> buffer(256);
    DWORD size = 0;
    bool own = false;
    if (::GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()),
                              &size)) {
        own = ::EqualSid(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, owner);
    }
    ::CloseHandle(token);
    return own || ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
}

// Whether the access list lets everyone, every signed-in user or the Users group add files.
bool OpenToOthers(PACL dacl) {
    if (!dacl) return true;  // no list: everyone may do anything
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(dacl, i, &entry)) continue;
        const auto* header = static_cast<ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        const bool others = ::IsWellKnownSid(sid, WinWorldSid) ||
                            ::IsWellKnownSid(sid, WinAuthenticatedUserSid) ||
                            ::IsWellKnownSid(sid, WinBuiltinUsersSid);
        const ACCESS_MASK writes = FILE_ADD_FILE | FILE_WRITE_DATA | GENERIC_WRITE | GENERIC_ALL;
        if (others && (allowed->Mask & writes)) return true;
    }
    return false;
}

class WindowsFileLayer final : public FileLayer {
  public:
    Expected<std::unique_ptr<OpenFile>> Open(const std::string& path, OpenMode mode) override {
        const DWORD access = mode == OpenMode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
        const HANDLE handle = OpenName(path, access, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
        if (handle == INVALID_HANDLE_VALUE) return Unexpected(NameError(::GetLastError()));
        auto file = [&](FileStatus status) {
            return std::unique_ptr<OpenFile>(std::make_unique<WindowsFile>(handle, status));
        };
        FILE_BASIC_INFO basic{};
        const bool known =
            ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic);
        const Expected<FileStatus> status = StatusOf(handle);
        if (!known || !status) {
            const DWORD error = ::GetLastError();
            ::CloseHandle(handle);
            return Unexpected(SystemError(error));
        }
        if (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ::CloseHandle(handle);
            return Unexpected(SystemError(ERROR_DIRECTORY_NOT_SUPPORTED));
        }
        if (::GetFileType(handle) != FILE_TYPE_DISK) {
            ::CloseHandle(handle);
            return Unexpected(IoStatus::Failed(IoProblem::NotRegularFile));
        }
        return file(*status);
    }

    std::string Resolve(const std::string& path) override {
        const HANDLE handle =
            OpenName(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
        if (handle != INVALID_HANDLE_VALUE) {
            std::wstring resolved(MAX_PATH, L'\0');
            DWORD size = ::GetFinalPathNameByHandleW(handle, resolved.data(),
                                                     static_cast<DWORD>(resolved.size()), 0);
            if (size >= resolved.size()) {
                resolved.resize(size + 1);
                size = ::GetFinalPathNameByHandleW(handle, resolved.data(),
                                                   static_cast<DWORD>(resolved.size()), 0);
            }
            ::CloseHandle(handle);
            if (size > 0 && size < resolved.size()) {
                resolved.resize(size);
                return Plain(resolved);
            }
        }
        const std::wstring wide = PathOf(path);
        const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        if (size == 0) return path;
        std::wstring full(size, L'\0');
        const DWORD written = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
        full.resize(written);
        return Plain(full);
    }

    Expected<FileStatus> Identify(const std::string& path) override {
        const HANDLE handle =
            OpenName(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
        if (handle == INVALID_HANDLE_VALUE) return Unexpected(NameError(::GetLastError()));
        Expected<FileStatus> status = StatusOf(handle);
        ::CloseHandle(handle);
        return status;
    }

    Expected<std::unique_ptr<Replacement>> WriteReplacement(
        const std::string& target, const std::string& prefix, OpenFile& original,
        std::span<const std::uint8_t> bytes) override {
        const HANDLE from = static_cast<WindowsFile&>(original.Inner()).handle();
        FILE_BASIC_INFO old{};
        if (!::GetFileInformationByHandleEx(from, FileBasicInfo, &old, sizeof old))
            return Unexpected(SystemError(::GetLastError()));
        const std::string temporary = JoinPath(FolderOf(target), prefix + RandomEnding());
        const HANDLE handle =
            OpenName(temporary, GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC | READ_CONTROL,
                     CREATE_NEW);
        if (handle == INVALID_HANDLE_VALUE) return Unexpected(SystemError(::GetLastError()));
        // From here on the replacement owns the new file: a failure removes it.
        auto made = std::make_unique<WindowsReplacement>(handle, temporary, target);
        WindowsFile writer(handle, FileStatus{});
        IoStatus status = LockHandle(handle);
        if (status) status = writer.WriteAt(0, bytes);
        if (status) {
            if (const DWORD error = CopySecurity(from, handle); error != ERROR_SUCCESS)
                status = SystemError(error);
        }
        if (status) {
            // The old file's attributes (read-only, hidden, archive ...), its times left to the
            // system.
            FILE_BASIC_INFO attributes{};
            attributes.FileAttributes = old.FileAttributes & ~FILE_ATTRIBUTE_DIRECTORY;
            if (attributes.FileAttributes == 0) attributes.FileAttributes = FILE_ATTRIBUTE_NORMAL;
            if (!::SetFileInformationByHandle(handle, FileBasicInfo, &attributes,
                                              sizeof attributes)) {
                status = SystemError(::GetLastError());
            }
        }
        if (status) status = writer.Flush();
        (void)writer.Release();
        if (!status) return Unexpected(status);
        return std::unique_ptr<Replacement>(std::move(made));
    }

    IoStatus MakeFolder(const std::string& folder) override {
        const std::wstring wide = PathOf(folder);
        for (std::size_t at = 0; at <= wide.size(); ++at) {
            if (at != wide.size() && wide[at] != L'\\') continue;
            const std::wstring part = wide.substr(0, at);
            if (part.empty() || part.back() == L':' || part == L"\\\\?" || part == L"\\\\?\\")
                continue;  // a drive or the long-path prefix
            if (!::CreateDirectoryW(part.c_str(), nullptr)) {
                const DWORD error = ::GetLastError();
                if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED)
                    return SystemError(error);
            }
        }
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return SystemError(::GetLastError());
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return SystemError(ERROR_DIRECTORY);
        return IoStatus::Ok();
    }

    IoStatus CheckOwnFolder(const std::string& folder) override {
        const HANDLE handle = OpenName(folder, READ_CONTROL | FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
        if (handle == INVALID_HANDLE_VALUE) return NameError(::GetLastError());
        FILE_BASIC_INFO basic{};
        const bool known =
            ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic);
        const DWORD error = known ? ERROR_SUCCESS : ::GetLastError();
        if (!known) {
            ::CloseHandle(handle);
            return SystemError(error);
        }
        if ((basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            !(basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ::CloseHandle(handle);
            return IoStatus::Failed(IoProblem::Link);
        }
        PSID owner = nullptr;
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        const DWORD asked = ::GetSecurityInfo(
            handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
            nullptr, &dacl, nullptr, &descriptor);
        ::CloseHandle(handle);
        if (asked != ERROR_SUCCESS) return SystemError(asked);
        IoStatus status = IoStatus::Ok();
        if (!OwnedByTheUser(owner)) {
            status = IoStatus::Failed(IoProblem::OtherOwner);
        } else if (OpenToOthers(dacl)) {
            status = IoStatus::Failed(IoProblem::OpenToOthers);
        }
        ::LocalFree(descriptor);
        return status;
    }

    Expected<NewFile> CreateUnique(const std::string& folder, const std::string& prefix) override {
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string name = JoinPath(folder, prefix + RandomEnding());
            const HANDLE handle = OpenName(name, GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW);
            if (handle == INVALID_HANDLE_VALUE) {
                const DWORD error = ::GetLastError();
                if (error == ERROR_FILE_EXISTS) continue;
                return Unexpected(NameError(error));
            }
            const Expected<FileStatus> status = StatusOf(handle);
            IoStatus locked = status ? LockHandle(handle) : status.error();
            if (!locked) {
                FILE_DISPOSITION_INFO gone{TRUE};
                ::SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone);
                ::CloseHandle(handle);
                return Unexpected(locked);
            }
            return NewFile{std::make_unique<WindowsFile>(handle, *status), std::move(name)};
        }
        return Unexpected(SystemError(ERROR_FILE_EXISTS));
    }

    Expected<std::vector<std::uint8_t>> ReadWhole(const std::string& path,
                                                  std::uint64_t limit) override {
        const HANDLE handle = OpenName(path, GENERIC_READ, OPEN_EXISTING,
                                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
        if (handle == INVALID_HANDLE_VALUE) return Unexpected(NameError(::GetLastError()));
        WindowsFile file(handle, FileStatus{});  // closes the handle however this ends
        FILE_BASIC_INFO basic{};
        if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
            return Unexpected(SystemError(::GetLastError()));
        if ((basic.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
            ::GetFileType(handle) != FILE_TYPE_DISK) {
            return Unexpected(IoStatus::Failed(IoProblem::NotRegularFile));
        }
        const Expected<FileStatus> status = file.Status();
        if (!status) return Unexpected(status.error());
        if (status->size > limit) return Unexpected(IoStatus::Failed(IoProblem::TooLarge));
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status->size));
        if (IoStatus read = file.ReadAt(0, bytes); !read) return Unexpected(read);
        return bytes;
    }

    IoStatus RemoveUnheld(const std::string& path) override {
        const HANDLE handle =
            OpenName(path, GENERIC_READ | DELETE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
        if (handle == INVALID_HANDLE_VALUE) return NameError(::GetLastError());
        WindowsFile file(handle, FileStatus{});
        if (IoStatus status = LockHandle(handle); !status) return status;
        // The name goes while this holds the lock: first away from its name, which a delete
        // keeps taken until the last handle closes, then gone.
        if (IoStatus status = Gone(handle, path); !status) return status;
        return IoStatus::Ok();
    }

    IoStatus Rename(const std::string& from, const std::string& to) override {
        const DWORD error = Retrying([&] {
            return windows::Calls().moveFile(PathOf(from).c_str(), PathOf(to).c_str(),
                                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        });
        // The system's own words: another program's hold of the program's own file is no
        // hold of the editors' lock.
        if (error != ERROR_SUCCESS) return SystemError(error);
        return IoStatus::Ok();
    }

    IoStatus Remove(const std::string& path) override {
        const HANDLE handle = OpenName(path, DELETE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
        if (handle == INVALID_HANDLE_VALUE) return NameError(::GetLastError());
        WindowsFile file(handle, FileStatus{});
        return Gone(handle, path);
    }

    IoStatus SyncFolder(const std::string& folder) override {
        const DWORD attributes = ::GetFileAttributesW(PathOf(folder).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return NameError(::GetLastError());
        return IoStatus::Ok();  // a folder cannot be flushed here
    }

    Expected<std::vector<std::string>> List(const std::string& folder) override {
        WIN32_FIND_DATAW found{};
        const HANDLE search =
            ::FindFirstFileExW(PathOf(JoinPath(folder, "*")).c_str(), FindExInfoBasic, &found,
                               FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND) return std::vector<std::string>{};
            return Unexpected(NameError(error));
        }
        std::vector<std::string> names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(Narrow(name));
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return names;
    }

    std::int64_t Now() override {
        FILETIME now{};
        ::GetSystemTimePreciseAsFileTime(&now);
        LARGE_INTEGER ticks;
        ticks.LowPart = now.dwLowDateTime;
        ticks.HighPart = static_cast<LONG>(now.dwHighDateTime);
        return FromFileTime(ticks);
    }

    void Pause(std::chrono::milliseconds how_long) override {
        std::this_thread::sleep_for(how_long);
    }

  private:
    // Removes the file open as `handle` (with DELETE access) from `path`: at once where the
    // file system has POSIX semantics; else renamed away first, as a deleted name stays taken
    // until the last handle of it closes.
    static IoStatus Gone(HANDLE handle, const std::string& path) {
        FILE_DISPOSITION_INFO_EX posix{FILE_DISPOSITION_FLAG_DELETE |
                                       FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
        if (::SetFileInformationByHandle(handle, kFileDispositionInfoEx, &posix, sizeof posix))
            return IoStatus::Ok();
        // A name no caller lists as its own: a dot before it.
        const std::string away = JoinPath(FolderOf(path), UniqueBeside("." + NameOf(path), "gone"));
        (void)RenameHandle(handle, path, away);  // best effort: the delete follows anyway
        FILE_DISPOSITION_INFO gone{TRUE};
        if (!::SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone))
            return SystemError(::GetLastError());
        return IoStatus::Ok();
    }
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Where the root of a path ends: "C:\", "\\server\share\", "\".
std::size_t RootLength(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return 3;
    if (path.size() >= 2 && path[1] == ':') return 2;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        std::size_t at = path.find_first_of("/\\", 2);
        if (at != std::string::npos) at = path.find_first_of("/\\", at + 1);
        return at == std::string::npos ? path.size() : at + 1;
    }
    return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t root = RootLength(path);
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos || slash < root) return root > 0 ? path.substr(0, root) : ".";
    return slash + 1 <= root ? path.substr(0, root) : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t root = RootLength(path);
    if (slash == std::string::npos) return path.substr(root);
    return path.substr(std::max(slash + 1, root));
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && IsSeparator(folder.back())) return folder + name;
    if (folder.size() == 2 && folder[1] == ':') return folder + name;  // "C:" and a name
    return folder + "\\" + name;
}

std::optional<std::string> UserStateFolder() {
    // %LOCALAPPDATA%: the user's own, not roaming with the profile.
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (!local || !*local) return std::nullopt;
    const std::string folder = Narrow(local);
    if (RootLength(folder) == 0) return std::nullopt;
    return folder;
}

FileLayer& SystemFiles() {
    static WindowsFileLayer files;
    return files;
}

}  // namespace kelvane

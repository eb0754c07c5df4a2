/*
 * Keeps a whole disk in memory, as names that lead to inodes, and logs the changes the program
 * makes to it. Calls on paths go through Walk, which follows links, and then Find; open files hold
 * an inode number and so outlive their names. A change is made as an Op that Apply carries out on
 * the world and that then joins the log, together with flushes and folder syncs. CrashState
 * replays a part of that log onto a starting world, leaving out changes that no flush or sync had
 * promised, to give the disk as a crash might leave it.
 */
#include "MemoryFileLayer.h"

#include <algorithm>

namespace kelvane::fixtures {
namespace {

using Kind = MemoryFileLayer::Kind;
using Node = MemoryFileLayer::Node;
using Inode = MemoryFileLayer::Inode;
using Op = MemoryFileLayer::Op;
using World = MemoryFileLayer::World;

// The inode of "/", which has no entry among the names: Find answers for it with a node of its
// own.
constexpr std::uint64_t kRoot = 1;
// Files of this disk share one volume, so their ids differ by inode alone.
constexpr std::uint64_t kVolume = 77;

IoStatus Missing() { return IoStatus::Failed(IoProblem::Missing, "No such file or directory"); }

// Empty parts are dropped, so "/a//b/" gives "a" and "b", and "/" gives an empty list, which Join
// turns back into "/".
std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > at) parts.push_back(path.substr(at, end - at));
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return parts;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts) path += "/" + part;
    return path.empty() ? "/" : path;
}

// Carries out one change, both for the running layer and for the replay in CrashState. A replay
// may have left out an earlier change, so an op must cope with a name or an inode that is not
// there.
void Apply(World& world, const Op& op) {
    switch (op.type) {
        case Op::Create:
            world.names[op.path] = op.node;
            // An inode already present keeps its bytes, and the op then adds a name to it. This is
            // why the counter below must stay past the numbers in use: a new file given an old
            // number would take over old contents.
            if (!world.inodes.count(op.node.inode)) world.inodes[op.node.inode] = op.inode;
            world.nextInode = std::max(world.nextInode, op.node.inode + 1);
            break;
        case Op::Write: {
            // The file's creation may be missing from a replay while this write is kept. The bytes
            // then form an inode without a name, and its number must still not be given out again.
            world.nextInode = std::max(world.nextInode, op.file + 1);
            Inode& inode = world.inodes[op.file];
            // A write past the end grows the file and fills the gap with zeros: 2 bytes at offset
            // 6 of a 4-byte file make it 8 long, with bytes 4 and 5 zero.
            if (inode.bytes.size() < op.offset + op.bytes.size())
                inode.bytes.resize(op.offset + op.bytes.size());
            std::copy(op.bytes.begin(), op.bytes.end(),
                      inode.bytes.begin() + static_cast<std::ptrdiff_t>(op.offset));
            inode.modified = op.modified;
            break;
        }
        case Op::Resize: {
            Inode& inode = world.inodes[op.file];
            // For a resize, the op's offset holds the new length; a longer file is filled up with
            // zeros.
            inode.bytes.resize(op.offset);
            inode.modified = op.modified;
            break;
        }
        case Op::Remove:
            // Takes away the name alone. The inode stays, so a file that is still open goes on
            // reading and writing its bytes.
            world.names.erase(op.path);
            break;
        case Op::Rename:
            if (auto from = world.names.find(op.path); from != world.names.end()) {
                // Copied first, because erasing the entry ends the life of the node it holds. The
                // assignment after it replaces whatever the new name led to.
                const Node node = from->second;
                world.names.erase(from);
                world.names[op.other] = node;
            }
            break;
        case Op::Exchange:
            // Both names must exist, since looking up a missing one with [] would create it with
            // an empty node.
            if (world.names.count(op.path) && world.names.count(op.other))
                std::swap(world.names[op.path], world.names[op.other]);
            break;
        // These change nothing that can be read; they matter to Promised, which looks for them in
        // the log.
        case Op::Flush:
        case Op::SyncFolder:
            break;
    }
}

// Whether a change before `at` is promised to be on disk by a flush or sync after it.
bool Promised(const std::vector<Op>& log, std::size_t i, std::size_t at) {
    const Op& op = log[i];
    // Flushes and syncs have nothing to lose, so they count as promised and stay out of the number
    // that Unpromised gives.
    if (op.type == Op::Flush || op.type == Op::SyncFolder) return true;
    // The search stops short of `at`. With a write at 0 and its flush at 1, the write is still
    // open to loss for at = 1 and promised for at = 2.
    for (std::size_t j = i + 1; j < at; ++j) {
        const Op& later = log[j];
        // Contents need a flush of the same file, names a sync of their folder. Flushing a new
        // file therefore does not promise its name, and syncing the folder does not promise its
        // bytes.
        if (op.type == Op::Write || op.type == Op::Resize) {
            if (later.type == Op::Flush && later.file == op.file) return true;
        } else if (later.type == Op::SyncFolder && later.path == FolderOf(op.path) &&
                   (op.other.empty() || later.path == FolderOf(op.other))) {
            // For a rename or an exchange, the one sync must cover the folder of both names.
            return true;
        }
    }
    return false;
}

}  // namespace

// The layer's open files and replacements, which work on its world.
struct MemoryFileLayer::Access {
    static World& world(MemoryFileLayer& layer) { return layer.world_; }
    static std::map<std::uint64_t, const void*>& locks(MemoryFileLayer& layer) {
        return layer.locks_;
    }
    static void Log(MemoryFileLayer& layer, Op op) { layer.Log(std::move(op)); }
    static FileStatus StatusOf(const MemoryFileLayer& layer, std::uint64_t inode) {
        return layer.StatusOf(inode);
    }
    // Follows links, the last one included, and gives null when the path leads nowhere.
    static const Node* Find(const MemoryFileLayer& layer, const std::string& path) {
        std::string resolved;
        if (!layer.Walk(path, true, resolved)) return nullptr;
        return layer.Find(resolved);
    }
};

namespace {

// Works on the inode and not on the path, so renaming, replacing or removing the name leaves an
// open file with the contents it was opened on, as a POSIX descriptor does.
class MemoryFile final : public OpenFile {
  public:
    MemoryFile(MemoryFileLayer& layer, std::uint64_t inode, OpenMode mode, bool state)
        : layer_(layer), inode_(inode), mode_(mode), state_(state) {
        // Taken once, at opening. Commit compares the later status with it to notice a change made
        // in between.
        opened_ = MemoryFileLayer::Access::StatusOf(layer, inode);
    }
    ~MemoryFile() override { Unlock(); }

    Expected<FileStatus> Opened() override { return opened_; }
    IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        Before("ReadAt");
        if (closed_) return IoStatus::System("Bad file descriptor");
        // Looked up after the hook has run, so a change the hook makes to the file is what gets
        // read.
        const auto& bytes = Data().bytes;
        // A read is filled whole or refused: 4 bytes at offset 8 of a 10-byte file give EndOfFile
        // and leave `into` untouched.
        if (offset + into.size() > bytes.size()) return IoStatus::Failed(IoProblem::EndOfFile);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
        return IoStatus::Ok();
    }
    IoStatus WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        Before("WriteAt");
        if (closed_ || mode_ != OpenMode::ReadWrite) return IoStatus::System("Bad file descriptor");
        Op op{Op::Write};
        op.file = inode_;
        op.offset = offset;
        op.bytes.assign(bytes.begin(), bytes.end());
        op.modified = layer_.Now();
        // Applied before it is logged, because logging moves the op and its bytes away.
        Apply(MemoryFileLayer::Access::world(layer_), op);
        MemoryFileLayer::Access::Log(layer_, std::move(op));
        return IoStatus::Ok();
    }
    IoStatus Resize(std::uint64_t length) override {
        Before("Resize");
        if (closed_ || mode_ != OpenMode::ReadWrite) return IoStatus::System("Bad file descriptor");
        Op op{Op::Resize};
        op.file = inode_;
        op.offset = length;
        op.modified = layer_.Now();
        Apply(MemoryFileLayer::Access::world(layer_), op);
        MemoryFileLayer::Access::Log(layer_, std::move(op));
        return IoStatus::Ok();
    }
    IoStatus Flush() override {
        Before("Flush");
        if (closed_) return IoStatus::System("Bad file descriptor");
        Op op{Op::Flush};
        op.file = inode_;
        // The world already has the bytes, so a flush is only a mark in the log that earlier
        // writes to this inode would survive a crash.
        MemoryFileLayer::Access::Log(layer_, std::move(op));
        return IoStatus::Ok();
    }
    Expected<FileStatus> Status() override {
        Before("Status");
        if (closed_) return Unexpected(IoStatus::System("Bad file descriptor"));
        return MemoryFileLayer::Access::StatusOf(layer_, inode_);
    }
    IoStatus Lock() override {
        Before("Lock");
        auto& locks = MemoryFileLayer::Access::locks(layer_);
        const auto held = locks.find(inode_);
        // Locks go by inode, so a second open file on the same inode gets Busy even under another
        // name, while the holder may lock again.
        if (held != locks.end() && held->second != this) return IoStatus::Failed(IoProblem::Busy);
        locks[inode_] = this;
        return IoStatus::Ok();
    }
    IoStatus Close() override {
        Unlock();
        closed_ = true;
        return IoStatus::Ok();
    }
    std::uint64_t inode() const { return inode_; }

  private:
    void Before(const char* call) {
        // Files made by CreateUnique or WriteReplacement are not marked as states, so their calls
        // do not reach the hook.
        if (state_ && layer_.onStateCall) layer_.onStateCall(call);
    }
    Inode& Data() { return MemoryFileLayer::Access::world(layer_).inodes[inode_]; }
    void Unlock() {
        auto& locks = MemoryFileLayer::Access::locks(layer_);
        // A file whose Lock was refused ends up here as well, and must not release the lock of the
        // file that holds it.
        if (auto held = locks.find(inode_); held != locks.end() && held->second == this)
            locks.erase(held);
    }

    MemoryFileLayer& layer_;
    std::uint64_t inode_;
    OpenMode mode_;
    bool state_;
    bool closed_ = false;
    FileStatus opened_;
};

// A new file under a temporary name, waiting to take the target's place. Until a commit has gone
// through, this object is answerable for removing it.
class MemoryReplacement final : public Replacement {
  public:
    MemoryReplacement(MemoryFileLayer& layer, std::string temporary, std::string target,
                      std::unique_ptr<MemoryFile> file)
        : layer_(layer),
          temporary_(std::move(temporary)),
          target_(std::move(target)),
          file_(std::move(file)) {}
    ~MemoryReplacement() override {
        // Runs before the members go, so the new file is still locked while its name is removed.
        if (!committed_) (void)layer_.Remove(temporary_);
    }

    CommitResult Commit(OpenFile& original) override {
        using State = CommitResult::State;
        const Expected<FileStatus> known = original.Opened();
        if (!known) return CommitResult::Of(State::NotMoved, known.error());
        const FileStatus& opened = *known;
        // Another file may have taken the name since the original was opened; it is then left
        // alone and nothing is moved.
        if (!Leads(target_, opened.id)) return CommitResult::Of(State::NameTaken);
        if (!layer_.replacesOpenNames) {
            return CommitResult::Of(State::NotMoved,
                                    IoStatus::Failed(IoProblem::NameHeld, "Permission denied"));
        }
        if (layer_.canExchange) {
            Exchange();
            // The temporary name now leads to the old state, so the destructor must keep its hands
            // off it until the outcome is known.
            committed_ = true;
            // Checked after the swap, because a change made between the first check and the swap
            // would otherwise go unseen. The file swapped out must be the one opened, with its
            // size and time unchanged; if not, swapping again puts it back and the new file
            // becomes the destructor's to remove.
            const Expected<FileStatus> now = original.Status();
            const bool unchanged = Leads(temporary_, opened.id) && now &&
                                   now->size == opened.size && now->modified == opened.modified;
            if (!unchanged) {
                Exchange();
                committed_ = false;
                return CommitResult::Of(State::NameTaken);
            }
            // The new file is in place by now, so failing to remove the old one does not undo the
            // commit and is told as Unchecked.
            if (IoStatus status = layer_.Remove(temporary_); !status)
                return CommitResult::Of(State::Unchecked, status);
            return CommitResult::Of(State::Committed);
        }
        // Without an exchange the old file loses this name at once and nothing is left under the
        // temporary one to swap back, so the check can only follow the move, through the original
        // that is still open.
        if (IoStatus status = layer_.Rename(temporary_, target_); !status)
            return CommitResult::Of(State::NotMoved, status);
        committed_ = true;
        return CheckedAfterTheRename(original, opened);
    }
    IoStatus SyncFolder() override { return layer_.SyncFolder(FolderOf(target_)); }

  private:
    bool Leads(const std::string& name, const FileId& id) {
        const Expected<FileStatus> status = layer_.Identify(name);
        return status && status->id == id;
    }
    // Logged as a single op, so a crash state has either both names swapped or neither.
    void Exchange() {
        Op op{Op::Exchange};
        op.path = temporary_;
        op.other = target_;
        Apply(MemoryFileLayer::Access::world(layer_), op);
        MemoryFileLayer::Access::Log(layer_, std::move(op));
    }

    MemoryFileLayer& layer_;
    std::string temporary_, target_;
    std::unique_ptr<MemoryFile> file_;  // holds the lock that marks the new file as in use
    bool committed_ = false;
};

}  // namespace

MemoryFileLayer::MemoryFileLayer() { world_.inodes[kRoot] = Inode{{}, 0755, 0, 0}; }

MemoryFileLayer::MemoryFileLayer(World world) : world_(std::move(world)) {
    // A world that already has its root inode keeps it.
    world_.inodes.try_emplace(kRoot, Inode{{}, 0755, 0, 0});
}

std::string MemoryFileLayer::Absolute(const std::string& path) const {
    // The disk's paths are POSIX paths; the core joins names as its system does, which on
    // Windows is with a backslash.
    std::string slashed = path;
    // With "/w" as the current folder, "a\b" becomes "/w/a/b".
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return !slashed.empty() && slashed[0] == '/' ? slashed : cwd_ + "/" + slashed;
}

// Resolves a path part by part. On success `resolved` names an existing entry; when a name is
// missing it holds the path where that entry would be. With followLast false a link at the very
// end is not followed, so the caller gets the link itself.
IoStatus MemoryFileLayer::Walk(const std::string& path, bool followLast,
                               std::string& resolved) const {
    std::vector<std::string> pending = Parts(Absolute(path));
    // Reversed so that the next part is taken from the back, where a link's target can be pushed
    // in front of what remains.
    std::reverse(pending.begin(), pending.end());
    std::vector<std::string> done;
    int hops = 0;
    while (!pending.empty()) {
        const std::string part = pending.back();
        pending.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            // At the root, ".." stays at the root. Links are already replaced in `done`, so this
            // goes to the parent of the real folder.
            if (!done.empty()) done.pop_back();
            continue;
        }
        done.push_back(part);
        const std::string here = Join(done);
        const Node* node = Find(here);
        if (!node) {
            for (auto rest = pending.rbegin(); rest != pending.rend(); ++rest)
                done.push_back(*rest);
            resolved = Join(done);
            return Missing();
        }
        const bool last = pending.empty();
        if (node->kind == Kind::Link && (!last || followLast)) {
            // Ends the walk for links that lead round in a circle: 40 are followed, and the next
            // one is an error.
            if (++hops > 40) return IoStatus::System("Too many levels of symbolic links");
            // The link's own name goes, so a relative target starts from the link's folder; an
            // absolute one starts from the root. With /l leading to /d, "/l/f" becomes "/d/f".
            done.pop_back();
            if (!node->target.empty() && node->target[0] == '/') done.clear();
            std::vector<std::string> target = Parts(node->target);
            for (auto it = target.rbegin(); it != target.rend(); ++it) pending.push_back(*it);
            continue;
        }
        if (!last && node->kind != Kind::Folder)
            return IoStatus::Failed(IoProblem::Missing, "Not a directory");
    }
    resolved = Join(done);
    return IoStatus::Ok();
}

// Looks the path up as it stands, following no links, so it wants one that Walk has resolved. The
// pointer leads into the world and must not be used after its name is removed.
const MemoryFileLayer::Node* MemoryFileLayer::Find(const std::string& resolved) const {
    static const Node root{Kind::Folder, kRoot, {}};
    if (resolved == "/") return &root;
    const auto it = world_.names.find(resolved);
    return it == world_.names.end() ? nullptr : &it->second;
}

void MemoryFileLayer::Log(Op op) { log_.push_back(std::move(op)); }

FileStatus MemoryFileLayer::StatusOf(std::uint64_t inode) const {
    FileStatus status;
    const auto it = world_.inodes.find(inode);
    if (it != world_.inodes.end()) {
        status.size = it->second.bytes.size();
        status.modified = it->second.modified;
    }
    status.id = {kVolume, inode};
    // Links are counted from the names that exist now: 2 after AddHardLink to a file with one
    // name, and 0 for an open file whose name was removed.
    for (const auto& [name, node] : world_.names)
        status.links += node.inode == inode && node.kind == Kind::File;
    return status;
}

// Makes a name as the program does, with an entry in the log, so that a crash can lose it. The Add
// functions below write straight into the world and set up a disk that was there before.
IoStatus MemoryFileLayer::MakeName(const std::string& path, Node node, Inode inode) {
    Op op{Op::Create};
    op.path = Absolute(path);
    op.node = node;
    op.inode = std::move(inode);
    Apply(world_, op);
    Log(std::move(op));
    return IoStatus::Ok();
}

// Missing parents are made with mode 0755 and the user as owner. The mode and owner given go to
// the last folder alone, even when it already existed.
void MemoryFileLayer::AddFolder(const std::string& path, unsigned mode, unsigned owner) {
    std::vector<std::string> done;
    for (const std::string& part : Parts(Absolute(path))) {
        done.push_back(part);
        const std::string here = Join(done);
        if (!world_.names.count(here)) {
            world_.names[here] = {Kind::Folder, world_.nextInode, {}};
            world_.inodes[world_.nextInode++] = {{}, 0755, kUser, now_};
        }
    }
    Inode& made = world_.inodes[world_.names[Join(done)].inode];
    made.mode = mode;
    made.owner = owner;
}

void MemoryFileLayer::AddFile(const std::string& path, std::vector<std::uint8_t> bytes,
                              unsigned mode) {
    if (!Find(FolderOf(Absolute(path)))) AddFolder(FolderOf(Absolute(path)), 0755);
    world_.names[Absolute(path)] = {Kind::File, world_.nextInode, {}};
    world_.inodes[world_.nextInode++] = {std::move(bytes), mode, kUser, now_};
}

void MemoryFileLayer::AddLink(const std::string& path, const std::string& target) {
    // A link uses up an inode number but gets no inode; its target is kept in the node.
    world_.names[Absolute(path)] = {Kind::Link, world_.nextInode++, target};
}

void MemoryFileLayer::AddFifo(const std::string& path) {
    world_.names[Absolute(path)] = {Kind::Fifo, world_.nextInode, {}};
    world_.inodes[world_.nextInode++] = {{}, 0600, kUser, now_};
}

void MemoryFileLayer::AddHardLink(const std::string& existing, const std::string& path) {
    // The copied node has the same inode number, so a write through either name shows under both.
    // The existing path must lead somewhere.
    world_.names[Absolute(path)] = *Access::Find(*this, existing);
}

// Acts as another program would: the inode, and with it the file's id, stays the same, and the
// clock is moved on so that the new time differs. Nothing is logged, so a crash state does not
// contain this change.
void MemoryFileLayer::WriteInPlace(const std::string& path, std::vector<std::uint8_t> bytes) {
    Inode& inode = world_.inodes[Access::Find(*this, path)->inode];
    inode.bytes = std::move(bytes);
    inode.modified = ++now_;
}

// Goes by id, so it reaches a file whose name has since been removed or given to another. With
// sameTime the modification time does not betray the change.
void MemoryFileLayer::WriteThrough(const FileId& id, std::vector<std::uint8_t> bytes,
                                   bool sameTime) {
    Inode& inode = world_.inodes[id.object];
    inode.bytes = std::move(bytes);
    if (!sameTime) inode.modified = ++now_;
}

void MemoryFileLayer::ReplaceByRename(const std::string& path, std::vector<std::uint8_t> bytes) {
    std::string resolved;
    (void)Walk(path, true, resolved);
    // Read before the name is given away, as afterwards the path leads to the new inode. The old
    // inode stays for files that have it open.
    const unsigned mode = world_.inodes[Access::Find(*this, path)->inode].mode;
    world_.names[resolved] = {Kind::File, world_.nextInode, {}};
    world_.inodes[world_.nextInode++] = {std::move(bytes), mode, kUser, ++now_};
}

void MemoryFileLayer::MoveName(const std::string& from, const std::string& to) {
    // Throws when the name is missing. The paths are taken as written, without following links.
    const Node node = world_.names.at(Absolute(from));
    world_.names.erase(Absolute(from));
    world_.names[Absolute(to)] = node;
}

void MemoryFileLayer::RemoveName(const std::string& path) { world_.names.erase(Absolute(path)); }

void MemoryFileLayer::SetModified(const std::string& path, std::int64_t modified) {
    world_.inodes[Access::Find(*this, path)->inode].modified = modified;
}

// A missing path or one that is no file gives the same empty result as an empty file; Exists tells
// them apart.
std::vector<std::uint8_t> MemoryFileLayer::Contents(const std::string& path) const {
    const Node* node = Access::Find(*this, path);
    if (!node || node->kind != Kind::File) return {};
    return world_.inodes.at(node->inode).bytes;
}

bool MemoryFileLayer::Exists(const std::string& path) const {
    std::string resolved;
    // The last link is not followed, so a link that leads nowhere still counts as existing.
    return Walk(path, false, resolved).ok();
}

std::vector<std::string> MemoryFileLayer::NamesIn(const std::string& folder) const {
    std::vector<std::string> names;
    std::string resolved;
    if (!Walk(folder, true, resolved)) return names;
    const std::string prefix = resolved == "/" ? "/" : resolved + "/";
    for (const auto& [name, node] : world_.names) {
        // Keeps direct children: for "/a/", the name "/a/b" passes and "/a/b/c" does not, because
        // of the slash after the prefix.
        if (name.rfind(prefix, 0) == 0 && name.find('/', prefix.size()) == std::string::npos)
            names.push_back(name.substr(prefix.size()));
    }
    return names;
}

Expected<std::unique_ptr<OpenFile>> MemoryFileLayer::Open(const std::string& path, OpenMode mode) {
    std::string resolved;
    if (IoStatus status = Walk(path, true, resolved); !status) return Unexpected(status);
    const Node* node = Find(resolved);
    if (node->kind == Kind::Folder) return Unexpected(IoStatus::System("Is a directory"));
    if (node->kind != Kind::File) return Unexpected(IoStatus::Failed(IoProblem::NotRegularFile));
    // A file opened by its path counts as a state, so its calls run onStateCall.
    return std::unique_ptr<OpenFile>(std::make_unique<MemoryFile>(*this, node->inode, mode, true));
}

std::string MemoryFileLayer::Resolve(const std::string& path) {
    std::string resolved;
    if (Walk(path, true, resolved)) return resolved;
    return Absolute(path);
}

Expected<FileStatus> MemoryFileLayer::Identify(const std::string& path) {
    std::string resolved;
    if (IoStatus found = Walk(path, true, resolved); !found) return Unexpected(found);
    return StatusOf(Find(resolved)->inode);
}

Expected<std::unique_ptr<Replacement>> MemoryFileLayer::WriteReplacement(
    const std::string& target, const std::string& prefix, OpenFile& original,
    std::span<const std::uint8_t> bytes) {
    // Inner() gets behind wrappers to this layer's own file. The cast is unchecked, so `original`
    // must come from a layer of this kind.
    const auto& from = static_cast<MemoryFile&>(original.Inner());
    // A copy, from which the new file takes the old one's mode and owner.
    const Inode old = world_.inodes.at(from.inode());
    const std::string temporary = JoinPath(FolderOf(target), prefix + std::to_string(++unique_));
    const std::uint64_t inode = world_.nextInode++;
    if (!Find(FolderOf(target))) return Unexpected(Missing());
    (void)MakeName(temporary, {Kind::File, inode, {}}, {{}, old.mode, old.owner, now_});
    auto file = std::make_unique<MemoryFile>(*this, inode, OpenMode::ReadWrite, false);
    (void)file->Lock();
    // Flushed before the replacement is handed out, so a crash after the commit cannot leave the
    // state's name leading to a file without its bytes.
    IoStatus status = file->WriteAt(0, bytes);
    if (status) status = file->Flush();
    auto replacement = std::make_unique<MemoryReplacement>(*this, Absolute(temporary),
                                                           Absolute(target), std::move(file));
    if (!status) return Unexpected(status);  // the replacement removes the new file as it goes
    // The new file is written: on a real disk, the moment a rewrite takes longest to reach.
    if (onStateCall) onStateCall("WriteReplacement");
    return std::unique_ptr<Replacement>(std::move(replacement));
}

// Makes the missing parts from the top down. Existing folders, and links that lead to one, are
// passed through unchanged.
IoStatus MemoryFileLayer::MakeFolder(const std::string& folder) {
    std::vector<std::string> done;
    for (const std::string& part : Parts(Absolute(folder))) {
        done.push_back(part);
        const std::string here = Join(done);
        if (const Node* node = Find(here)) {
            if (node->kind == Kind::Folder) continue;
            if (node->kind == Kind::Link) {
                std::string resolved;
                if (Walk(here, true, resolved) && Find(resolved)->kind == Kind::Folder) continue;
            }
            return IoStatus::System("Not a directory");
        }
        // A new folder's entry lives in its parent, and is on disk once that is synced.
        (void)MakeName(here, {Kind::Folder, world_.nextInode++, {}}, {{}, 0700, kUser, now_});
        (void)SyncFolder(FolderOf(here));
    }
    return IoStatus::Ok();
}

IoStatus MemoryFileLayer::CheckOwnFolder(const std::string& folder) {
    std::string resolved;
    // A link in the folder's place is refused even when it leads to a proper folder.
    if (IoStatus status = Walk(folder, false, resolved); !status) return status;
    const Node* node = Find(resolved);
    if (node->kind != Kind::Folder) return IoStatus::Failed(IoProblem::Link);
    const Inode& inode = world_.inodes.at(node->inode);
    if (inode.owner != kUser) return IoStatus::Failed(IoProblem::OtherOwner);
    // 022 covers writing by the group and by others: 0755 passes, while 0775 leaves 020 and is
    // refused.
    if (inode.mode & 022) return IoStatus::Failed(IoProblem::OpenToOthers);
    return IoStatus::Ok();
}

Expected<NewFile> MemoryFileLayer::CreateUnique(const std::string& folder,
                                                const std::string& prefix) {
    std::string resolved;
    if (IoStatus status = Walk(folder, true, resolved); !status) return Unexpected(status);
    if (Find(resolved)->kind != Kind::Folder)
        return Unexpected(IoStatus::System("Not a directory"));
    std::string path = JoinPath(folder, prefix + std::to_string(++unique_));
    const std::uint64_t inode = world_.nextInode++;
    (void)MakeName(path, {Kind::File, inode, {}}, {{}, 0600, kUser, now_});
    // Locked before the caller gets it, so RemoveUnheld finds the new file in use from the start.
    auto made = std::make_unique<MemoryFile>(*this, inode, OpenMode::ReadWrite, false);
    (void)made->Lock();
    return NewFile{std::move(made), std::move(path)};
}

Expected<std::vector<std::uint8_t>> MemoryFileLayer::ReadWhole(const std::string& path,
                                                               std::uint64_t limit) {
    std::string resolved;
    // A link at the end is not followed and is refused as no regular file.
    if (IoStatus status = Walk(path, false, resolved); !status) return Unexpected(status);
    const Node* node = Find(resolved);
    if (node->kind != Kind::File) return Unexpected(IoStatus::Failed(IoProblem::NotRegularFile));
    const Inode& inode = world_.inodes.at(node->inode);
    // A file of exactly `limit` bytes is still read.
    if (inode.bytes.size() > limit) return Unexpected(IoStatus::Failed(IoProblem::TooLarge));
    return inode.bytes;
}

IoStatus MemoryFileLayer::RemoveUnheld(const std::string& path) {
    std::string resolved;
    if (IoStatus status = Walk(path, false, resolved); !status) return status;
    const Node* node = Find(resolved);
    if (node->kind == Kind::Link) return IoStatus::System("Too many levels of symbolic links");
    // A lock held by any open file on this inode is enough, the caller's own included.
    if (locks_.count(node->inode)) return IoStatus::Failed(IoProblem::Busy);
    return Remove(resolved);
}

IoStatus MemoryFileLayer::Rename(const std::string& from, const std::string& to) {
    if (!Exists(from)) return Missing();
    Op op{Op::Rename};
    op.path = Absolute(from);
    op.other = Absolute(to);
    Apply(world_, op);
    Log(std::move(op));
    return IoStatus::Ok();
}

IoStatus MemoryFileLayer::Remove(const std::string& path) {
    if (!Exists(path)) return Missing();
    Op op{Op::Remove};
    op.path = Absolute(path);
    Apply(world_, op);
    Log(std::move(op));
    return IoStatus::Ok();
}

IoStatus MemoryFileLayer::SyncFolder(const std::string& folder) {
    std::string resolved;
    if (IoStatus status = Walk(folder, true, resolved); !status) return status;
    Op op{Op::SyncFolder};
    // Logged resolved, since Promised compares this path as text with the folder of each change.
    op.path = resolved;
    Log(std::move(op));
    return IoStatus::Ok();
}

Expected<std::vector<std::string>> MemoryFileLayer::List(const std::string& folder) {
    std::string resolved;
    if (IoStatus status = Walk(folder, true, resolved); !status) return Unexpected(status);
    if (Find(resolved)->kind != Kind::Folder)
        return Unexpected(IoStatus::Failed(IoProblem::Missing, "Not a directory"));
    return NamesIn(resolved);
}

void MemoryFileLayer::Pause(std::chrono::milliseconds how_long) {
    // Moves the disk's clock on instead of waiting: 5 ms add 5,000,000.
    now_ += std::chrono::duration_cast<std::chrono::nanoseconds>(how_long).count();
}

// Gives the range for `which` in CrashState: with 3 such changes, 0, 1 and 2 each pick one.
std::size_t Unpromised(const std::vector<Op>& log, std::size_t at) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < at; ++i) n += !Promised(log, i, at);
    return n;
}

// `start` must be the world as it was before the first op of the log; `at` is how many ops had run
// when the crash came.
World CrashState(const World& start, const std::vector<Op>& log, std::size_t at, Kept kept,
                 std::size_t which) {
    World world = start;
    std::size_t unpromised = 0;
    for (std::size_t i = 0; i < at; ++i) {
        bool keep = true;
        if (!Promised(log, i, at)) {
            // `which` counts the unpromised changes alone. If those are ops 2 and 5, which = 1
            // picks op 5: AllButOne loses just that one, and OnlyOne keeps it and loses op 2.
            const bool chosen = unpromised++ == which;
            keep = kept == Kept::All || (kept == Kept::AllButOne && !chosen) ||
                   (kept == Kept::OnlyOne && chosen);
        }
        // Kept ops are applied in log order, so a later write to the same bytes still wins.
        if (keep) Apply(world, log[i]);
    }
    return world;
}

}  // namespace kelvane::fixtures

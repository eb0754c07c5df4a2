// Helpers the tests share: temporary folders and seeded save-state-like files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fields/FieldMap.h"  // kZsnesWorkRam, where a ZSNES state keeps the work RAM

namespace kelvane::fixtures {

using Bytes = std::vector<std::uint8_t>;

// A realistic size for a save state of the emulator.
inline constexpr std::size_t kStateSize = 275'000;

// Pseudo-random bytes, the same for the same seed.
Bytes SeededBytes(std::size_t size, std::uint32_t seed);

// The header every save state of the emulator begins with.
inline constexpr char kStateHeader[] = "ZSNES Save State File V143\x1A";

// Pseudo-random bytes behind the save-state header (as much of it as fits).
Bytes SeededState(std::size_t size, std::uint32_t seed);

// A ZSNES state of the realistic size around `ram`, its other bytes seeded.
Bytes ZsnesStateAround(const Bytes& ram, std::uint32_t seed);

Bytes ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Which file the name leads to now, and how many names it has, as the system says: the same
// identity means the file was patched in place, another one that a new file took the name.
struct Identity {
    std::uint64_t volume = 0, object = 0, objectHigh = 0;
    std::uint64_t links = 0;
    bool operator==(const Identity& other) const {
        return volume == other.volume && object == other.object && objectHigh == other.objectHigh;
    }
};
Identity IdentityOf(const std::filesystem::path& path);

// Whether the system can put a new file at a name whose file is open elsewhere (sharing its
// deletion), as a compressed state's save does while it holds the old file open. POSIX and
// Windows 10 on NTFS can; Wine cannot (it answers "access denied"), and there such a save
// writes the state into itself: the tests say what each way leaves.
bool SystemReplacesOpenFiles();

// Whether the program runs under Wine rather than Windows (Wine's own function is there).
bool UnderWine();

// What only some systems' files have, made for a test; each gives why it cannot be made here
// (the test skips with those words), or nothing when it was made.
// A FIFO at `path`: Windows keeps its pipes out of the file system.
std::optional<std::string> MakeFifo(const std::filesystem::path& path);
// A symbolic link at `path` to `target`: Windows lets only some accounts make one, and Wine
// makes none.
std::optional<std::string> MakeLink(const std::filesystem::path& target,
                                    const std::filesystem::path& path);

// The offsets at which `after` differs from `before` (which must be as long).
std::vector<std::uint64_t> ChangedOffsets(const Bytes& before, const Bytes& after);

}  // namespace kelvane::fixtures

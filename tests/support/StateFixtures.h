// Helpers the tests share: temporary folders, seeded save-state-like files, and a user
// interface that records what the user would have seen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "UserInterface.h"

namespace kelvane::testing {

using Bytes = std::vector<std::uint8_t>;

// A realistic size for a save state of the emulator.
inline constexpr std::size_t kStateSize = 275'000;

// Pseudo-random bytes, the same for the same seed.
Bytes SeededBytes(std::size_t size, std::uint32_t seed);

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

// Records the busy pointer and the messages; flags a message shown while still busy.
class RecordingUi final : public UserInterface {
  public:
    void SetBusy(bool busy) override;
    void ShowMessage(const Message& message) override;

    std::vector<bool> busyChanges;
    std::vector<Message> messages;
    bool messageWhileBusy = false;
    bool busy = false;
};

// The offsets at which `after` differs from `before` (which must be as long).
std::vector<std::uint64_t> ChangedOffsets(const Bytes& before, const Bytes& after);

}  // namespace kelvane::testing

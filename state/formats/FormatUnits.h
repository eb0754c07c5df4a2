// Inside the format seam: the units and what they share. Only StateFormat.cpp's table and
// the units themselves include this.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "formats/StateFormat.h"

namespace kelvane::formats {

// Where a state's bytes come from while its format is told: the file itself, the bytes a
// compression gave, or a part of either (the core data inside a container).
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    virtual IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
    // Of a file that holds several states (an archive of slots), the one the user chose by
    // its name; empty: the archive's first slot.
    virtual std::string_view entry() const { return {}; }
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override;

  private:
    std::span<const std::uint8_t> bytes_;
};

// `length` bytes of another source from `base` on.
class PartSource final : public ByteSource {
  public:
    PartSource(ByteSource& whole, std::uint64_t base, std::uint64_t length)
        : whole_(whole), base_(base), length_(length) {}
    std::uint64_t size() const override { return length_; }
    IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override;

  private:
    ByteSource& whole_;
    std::uint64_t base_, length_;
};

// The first bytes of a source, as many as there are up to the size.
inline constexpr std::size_t kHeadSize = 21;  // the longest signature: ZSNES's
using Head = std::span<const std::uint8_t>;

// One format: whether a head is its signature, and where the work RAM lies behind it (or
// why it cannot be patched, or the read that failed). A unit that holds another format
// inside finds it with LocateInner; a compression unit with LocateCompressed.
struct Unit {
    bool (*recognises)(Head head);
    Located (*locate)(ByteSource& source);
    // The signatures it recognises, where they are text a user can read (none for binary
    // ones): what the user is told a file begins with none of.
    std::span<const std::string_view> signatures;
};

// The format inside a container or a compression: one of `inner`, or NotAState.
Located LocateInner(ByteSource& source, std::span<const Unit* const> inner);

// A compression unit's last step: finds one of `inner` in the decompressed `content` and
// makes the layout that of a file written anew: `content` patched, `encode` writing it again
// (the file's bytes as read are `packed`). Where the state inside is coded itself, its own
// content is patched, and coded by its own coding before this one. The file is of `kind`,
// patchable or not.
Located LocateCompressed(std::vector<std::uint8_t> content, std::vector<std::uint8_t> packed,
                         std::span<const Unit* const> inner, StateKind kind,
                         decltype(StateLayout::encode) encode);

// Why a file of `kind` cannot be patched; for a damaged compression, how, in the library's
// words where it has any.
inline Unpatchable Refusal(FormatProblem problem, StateKind kind,
                           std::optional<CodecFailure> damage = std::nullopt) {
    Unpatchable refusal;
    refusal.problem = problem;
    refusal.kind = kind;
    refusal.damage = std::move(damage);
    return refusal;
}

extern const Unit kZsnes, kSnapshot, kGzip, kRastate, kRzip, kBst1, kBst, kBsz, kMesen, kSnes9x2005;

// The largest decompressed state the editor takes, far above any real one.
inline constexpr std::uint64_t kMaxState = 64u << 20;

std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes);

}  // namespace kelvane::formats

/*
 * Finds where a state keeps its work RAM: the first bytes of a source are matched against a list
 * of units, and the first match fills the StateLayout. Files, memory buffers and ranges of another
 * source share one read interface, so the same matching serves a file and the content unpacked
 * from it. Read failures travel in `io`, apart from the FormatProblem, so `io` has to be looked at
 * first.
 */
#include "StateFormat.h"

#include <algorithm>
#include <array>

#include "FormatUnits.h"

namespace kelvane {
namespace formats {

IoStatus MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    // Subtracting after the first test cannot wrap, where offset + size could. With 10 bytes, 3 at
    // offset 8 fail (3 > 2); an empty read at 10 succeeds.
    if (offset > bytes_.size() || into.size() > bytes_.size() - offset)
        return IoStatus::Failed(IoProblem::EndOfFile);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
    return IoStatus::Ok();
}

IoStatus PartSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    if (offset > length_ || into.size() > length_ - offset)
        return IoStatus::Failed(IoProblem::EndOfFile);
    return whole_.ReadAt(base_ + offset, into);
}

std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    // Starts from the last byte, the most significant: {0x34, 0x12} gives 0x12, then 0x1234. An
    // empty span gives 0; beyond eight bytes the higher ones are shifted out.
    for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

namespace {

// The first bytes of a source; fewer when it is shorter. A failed read is `io`.
std::vector<std::uint8_t> ReadHead(ByteSource& source, IoStatus& io) {
    std::vector<std::uint8_t> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), kHeadSize)));
    io = source.ReadAt(0, head);
    return head;
}

class FileSource final : public ByteSource {
  public:
    FileSource(OpenFile& file, std::uint64_t size) : file_(file), size_(size) {}
    std::uint64_t size() const override { return size_; }
    IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        return file_.ReadAt(offset, into);
    }

  private:
    OpenFile& file_;
    std::uint64_t size_;
};

// The formats a file may be, tried in this order; the first whose signature it has decides.
constexpr std::array<const Unit*, 5> kFormats{&kZsnes, &kSnapshot, &kGzip, &kRastate, &kRzip};

}  // namespace

FormatProblem LocateInner(ByteSource& source, std::span<const Unit* const> inner,
                          StateLayout& layout, IoStatus& io) {
    const std::vector<std::uint8_t> head = ReadHead(source, io);
    // None here means only that no format was judged; the failure is in `io`.
    if (!io) return FormatProblem::None;
    for (const Unit* unit : inner) {
        if (unit->recognises(head)) return unit->locate(source, layout, io);
    }
    return FormatProblem::NotAState;
}

FormatProblem LocateCompressed(std::vector<std::uint8_t> content, std::vector<std::uint8_t> packed,
                               std::span<const Unit* const> inner, StateKind kind,
                               decltype(StateLayout::encode) encode, StateLayout& layout,
                               IoStatus& io) {
    MemorySource plain(content);
    const FormatProblem problem = LocateInner(plain, inner, layout, io);
    // Set after LocateInner, because the inner unit writes its own kind and inPlace (kZsnes sets
    // it to true). Its workRam offset stays and counts within `content`.
    layout.kind = kind;
    layout.inPlace = false;
    layout.content = std::move(content);
    layout.packed = std::move(packed);
    layout.encode = std::move(encode);
    return problem;
}

}  // namespace formats

Located LocateWorkRam(OpenFile& file, std::uint64_t size) {
    formats::FileSource source(file, size);
    StateLayout layout;
    IoStatus io;
    const FormatProblem problem = formats::LocateInner(source, formats::kFormats, layout, io);
    if (!io) return io;
    if (problem != FormatProblem::None)
        return Unpatchable{problem, layout.kind, layout.workRamSize, layout.compression,
                           std::move(layout.why)};
    return layout;
}

}  // namespace kelvane

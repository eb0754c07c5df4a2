/*
 * Finds the work RAM of a state by matching its first bytes against an ordered list of formats and
 * handing the source to the first that recognises them. LocateWorkRam starts this search on the
 * open file; LocateCompressed repeats it on unpacked bytes and wraps the layout it gets, so that
 * nested codings are encoded from the inside out. Byte sources let the same search run over
 * memory, a part of another source or a file.
 */
#include "formats/StateFormat.h"

#include <algorithm>
#include <array>

#include "formats/FormatUnits.h"

namespace kelvane {
namespace formats {

IoStatus MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    // Subtracting after the first test avoids a sum of offset and size that could wrap round; a
    // read that stops exactly at the end passes.
    if (offset > bytes_.size() || into.size() > bytes_.size() - offset)
        return IoStatus::Failed(IoProblem::EndOfFile);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
    return IoStatus::Ok();
}

IoStatus PartSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    // Held to the part's own length, so a read cannot run on into what follows in the whole: with
    // base 100 and length 10, two bytes at 8 come from 108, but three fail.
    if (offset > length_ || into.size() > length_ - offset)
        return IoStatus::Failed(IoProblem::EndOfFile);
    return whole_.ReadAt(base_ + offset, into);
}

std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    // Runs from the last byte down: 00 00 02 00 becomes 0x00020000. An empty span gives 0.
    for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

namespace {

class FileSource final : public ByteSource {
  public:
    FileSource(OpenFile& file, std::uint64_t size, std::string_view entry)
        : file_(file), size_(size), entry_(entry) {}
    std::uint64_t size() const override { return size_; }
    IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        return file_.ReadAt(offset, into);
    }
    std::string_view entry() const override { return entry_; }

  private:
    OpenFile& file_;
    std::uint64_t size_;
    std::string_view entry_;
};

// The formats a file may be, tried in this order; the first whose signature it has decides.
// snes9x2005's bare core data has no signature: its size is tried last.
constexpr std::array<const Unit*, 10> kFormats{
    &kZsnes, &kSnapshot, &kGzip, &kRastate, &kRzip, &kBst1, &kBst, &kBsz, &kMesen, &kSnes9x2005};

}  // namespace

Located LocateInner(ByteSource& source, std::span<const Unit* const> inner) {
    // The first bytes; fewer when the source is shorter.
    std::vector<std::uint8_t> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), kHeadSize)));
    if (IoStatus io = source.ReadAt(0, head); !io) return io;
    for (const Unit* unit : inner) {
        // A refusal from the chosen unit is final; later units are not tried.
        if (unit->recognises(head)) return unit->locate(source);
    }
    return Refusal(FormatProblem::NotAState, StateKind::Unknown);
}

Located LocateCompressed(std::vector<std::uint8_t> content, std::vector<std::uint8_t> packed,
                         std::span<const Unit* const> inner, StateKind kind,
                         decltype(StateLayout::encode) encode) {
    Located located = [&] {
        MemorySource plain(content);
        return LocateInner(plain, inner);
    }();
    if (auto* layout = std::get_if<StateLayout>(&located); layout && !layout->inPlace) {
        // A coded state inside: its own content, coded by its own coding and then by this one.
        layout->kind = kind;
        // `workRam` and the layout's content stay the inner ones, because the offset counts within
        // the inner decoded bytes; the `content` passed in is not kept.
        layout->packed = std::move(packed);
        layout->encode = [inside = std::move(layout->encode),
                          outside = std::move(encode)](std::span<const std::uint8_t> bytes) {
            Coded coded = inside(bytes);
            // An inner failure is returned as it is, and the outer coding does not run.
            return coded ? outside(*coded) : coded;
        };
    } else if (layout) {
        layout->kind = kind;
        // The offset found counts from the start of `content`, so it is no longer a place in the
        // file.
        layout->inPlace = false;
        layout->content = std::move(content);
        layout->packed = std::move(packed);
        layout->encode = std::move(encode);
    } else if (auto* refusal = std::get_if<Unpatchable>(&located)) {
        // The outer kind replaces the inner one, while the problem found inside stays. A failed
        // read passes through unchanged.
        refusal->kind = kind;
    }
    return located;
}

}  // namespace formats

bool WrittenAnew(StateKind kind) {
    // With no default case, a compiler that warns about unhandled enumerators points here when a
    // kind is added.
    switch (kind) {
        case StateKind::Snes9xCompressed:
        case StateKind::RetroArchCompressed:
        case StateKind::Bsnes:
        case StateKind::MesenCompressed:
        case StateKind::BsnesArchive:
            return true;
        case StateKind::Unknown:
        case StateKind::Zsnes:
        case StateKind::Snes9x:
        case StateKind::RetroArch:
        case StateKind::Ares:
        case StateKind::Mesen:
            break;
    }
    return false;
}

std::vector<std::string_view> TextSignatures() {
    std::vector<std::string_view> signatures;
    for (const formats::Unit* unit : formats::kFormats)
        signatures.insert(signatures.end(), unit->signatures.begin(), unit->signatures.end());
    return signatures;
}

Located LocateWorkRam(OpenFile& file, std::uint64_t size, std::string_view entry) {
    formats::FileSource source(file, size, entry);
    return formats::LocateInner(source, formats::kFormats);
}

}  // namespace kelvane

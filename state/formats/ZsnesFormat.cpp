// ZSNES states: the signature, then the work RAM whole from a fixed offset, patched in place.
#include <algorithm>
#include <array>

#include "fields/FieldMap.h"
#include "formats/FormatUnits.h"

namespace kelvane::formats {
namespace {

bool Recognises(Head head) {
    return head.size() >= kStateSignature.size() &&
           std::equal(kStateSignature.begin(), kStateSignature.end(), head.begin());
}

Located Locate(ByteSource& source) {
    StateLayout layout;
    layout.kind = StateKind::Zsnes;
    layout.inPlace = true;
    layout.workRam = kZsnesWorkRam;
    layout.workRamEnd = source.size();  // the file may end before the work RAM does
    return layout;
}

}  // namespace

constexpr std::array<std::string_view, 1> kSignatures{kStateSignature};
const Unit kZsnes{Recognises, Locate, kSignatures};

}  // namespace kelvane::formats

// ZSNES states: the signature, then the work RAM whole from a fixed offset, patched in place.
#include <algorithm>

#include "FieldMap.h"
#include "FormatUnits.h"

namespace kelvane::formats {
namespace {

bool Recognises(Head head) {
    return head.size() >= kStateSignature.size() &&
           std::equal(kStateSignature.begin(), kStateSignature.end(), head.begin());
}

FormatProblem Locate(ByteSource& source, StateLayout& layout, IoStatus&) {
    layout.kind = StateKind::Zsnes;
    layout.inPlace = true;
    layout.workRam = kZsnesWorkRam;
    layout.workRamSize = kWorkRamSize;
    layout.workRamEnd = source.size();  // the file may end before the work RAM does
    return FormatProblem::None;
}

}  // namespace

const Unit kZsnes{Recognises, Locate};

}  // namespace kelvane::formats

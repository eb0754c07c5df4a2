#include "Sentences.h"

#include <vector>

namespace kelvane::sentences {

const char* ForProblem(IoProblem problem) {
    switch (problem) {
        case IoProblem::EndOfFile:
            return kEndedBeforeExpectedByte;
        case IoProblem::NotRegularFile:
            return kNotRegular;
        case IoProblem::FileReplaced:
            return kAnotherProgramPutNewAt;
        case IoProblem::Busy:
            return kAnotherProgramSavingRightNow;
        case IoProblem::TooLarge:
            return kLargerThanExpected;
        case IoProblem::OtherOwner:
            return kBelongsToAnotherUser;
        case IoProblem::OpenToOthers:
            return kOthersMayWriteIntoIt;
        case IoProblem::Link:
            return kIsALinkOrNoFolder;
        case IoProblem::Unnamed:
            return kNeitherXdgNorHome;
        case IoProblem::None:
        case IoProblem::System:
        case IoProblem::Missing:
        case IoProblem::Denied:
            break;
    }
    return nullptr;
}

const char* Unchanged(IoProblem problem) {
    return problem == IoProblem::Missing ? kNothingWasSaved : kNothingWasSavedAsWas;
}

const char* ForKind(StateKind kind) {
    switch (kind) {
        case StateKind::Zsnes:
            return kZsnesSaveState;
        case StateKind::Snes9x:
        case StateKind::Snes9xCompressed:
            return kSnesXSnapshot;
        case StateKind::RetroArch:
        case StateKind::RetroArchCompressed:
            break;
    }
    return kRetroarchState;
}

const char* ForCompression(Compression compression, const std::string& why) {
    switch (compression) {
        case Compression::TooLarge:
            return kUnpacksToMore;
        case Compression::CouldNotStart:
            return kZlibCouldNotStart;
        case Compression::TrailingBytes:
            return kThereAreBytesAfterIts;
        case Compression::CutShort:
            return kEndsBeforeComplete;
        case Compression::Mismatch:
            return kCompressedDataDidNotGive;
        case Compression::Damaged:
        case Compression::Whole:
            break;
    }
    return why.empty() ? kDataCannotBeUnpacked : nullptr;
}

std::string Fill(const char* sentence, const std::vector<std::string>& values) {
    std::string out;
    for (const char* at = sentence; *at; ++at) {
        if (*at == '%' && at[1] >= '1' && at[1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(at[1] - '1');
            out += n < values.size() ? values[n] : std::string(at, 2);
            ++at;
        } else {
            out += *at == '\n' ? ' ' : *at;
        }
    }
    return out;
}

}  // namespace kelvane::sentences

/*
 * Turns the core's result codes into sentences of the table and fills a sentence's places for the
 * terminal. The pickers return pointers to constants; nullptr from ForProblem or ForCompression
 * tells the caller to use the words of the system or the library instead. Fill then takes the
 * chosen sentence and its values. Nothing here keeps state, so the calls need no order.
 */
#include "Sentences.h"

#include <vector>

namespace kelvane::sentences {

const char* ForProblem(IoProblem problem) {
    switch (problem) {
        case IoProblem::EndOfFile:
            return kEndedEarly;
        case IoProblem::NotRegularFile:
            return kNotRegular;
        case IoProblem::FileReplaced:
            return kReplacedMeanwhile;
        case IoProblem::Busy:
            return kLockedByAnother;
        case IoProblem::InUse:
            return kInUseByAnother;
        case IoProblem::TooLarge:
            return kTooLargeFile;
        case IoProblem::OtherOwner:
            return kBelongsToAnotherUser;
        case IoProblem::OpenToOthers:
            return kOthersMayWriteIntoIt;
        case IoProblem::Link:
            return kIsALinkOrNoFolder;
        case IoProblem::Unnamed:
            return kNoStateHome;
        // These have no words here and give nullptr. They are listed, with no default, so that a
        // compiler can warn of a new problem nobody worded.
        case IoProblem::None:
        case IoProblem::System:
        case IoProblem::Missing:
        case IoProblem::Denied:
        case IoProblem::NameHeld:
            break;
    }
    return nullptr;
}

const char* Unchanged(IoProblem problem) {
    return problem == IoProblem::Missing ? kNothingWasSaved : kFileAsItWas;
}

const char* ForKind(StateKind kind) { return WordsFor(kind).name; }

const char* ForCompression(Compression compression, const std::string& why) {
    switch (compression) {
        case Compression::TooLarge:
            return kUnpacksTooLarge;
        case Compression::CouldNotStart:
            return kCompressionCouldNotStart;
        case Compression::TrailingBytes:
            return kTrailingBytes;
        case Compression::CutShort:
            return kStreamCutShort;
        case Compression::Mismatch:
            return kCompressionMismatch;
        case Compression::NoRoom:
            return kNoRoom;
        case Compression::Damaged:
            break;
    }
    // Only Damaged gets here: nullptr means that `why` has the words.
    return why.empty() ? kCannotUnpack : nullptr;
}

std::string Fill(const char* sentence, const std::vector<std::string>& values) {
    std::string out;
    for (const char* at = sentence; *at; ++at) {
        // One digit only: "%12" is place 1 followed by "2". With two values, "%3" stays as it
        // stands. Values are not scanned again, so a "%2" in a file name survives.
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

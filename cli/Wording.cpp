/*
 * Turns the results of loads, saves and undos into one-line English messages. A Describe function
 * picks the sentences and their arguments, Say walks through them, and Fill makes each argument
 * into text before sentences::Fill puts it in its place. BoxRefused has no result to describe, so
 * it fills its sentence directly.
 */
#include "Wording.h"

#include <ctime>

#include "Describe.h"
#include "FieldWords.h"
#include "Platform.h"
#include "Sentences.h"

namespace kelvane::cli {
namespace {

using words::Arg;

// A sentence in English with its places filled, on one line.
std::string Fill(const words::Line& line, const std::string& file) {
    std::vector<std::string> args;
    for (const Arg& arg : line.args) {
        switch (arg.kind) {
            case Arg::Kind::File:
                args.push_back(file);
                break;
            case Arg::Kind::Text:
            case Arg::Kind::Own:
                args.push_back(arg.text);
                break;
            case Arg::Kind::Number:
                args.push_back(std::to_string(arg.number));
                break;
            // The inner sentence is given no arguments, so it has to be one without places of its
            // own.
            case Arg::Kind::Sentence:
                args.push_back(sentences::Fill(arg.sentence));
                break;
        }
    }
    return sentences::Fill(line.sentence, args);
}

// A message on one line, its lines one after another.
std::string Say(const words::Description& description, const std::string& file) {
    // A description without lines gives an empty string, which main takes as no note to print.
    std::string text;
    for (const words::Line& line : description.lines) {
        if (!text.empty()) text += ' ';
        text += Fill(line, file);
    }
    return text;
}

}  // namespace

std::string BoxName(std::size_t field) { return std::string(kFieldWords.at(field).boxName); }

std::string RecoveryNote(const save::Result& result, const std::string& file) {
    return Say(words::DescribeRecovery(result), file);
}

std::string AnotherGameNote(const FieldBytes& loaded, const std::string& file) {
    std::array<std::string, kFieldCount> names;
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = BoxName(i);
    return Say(words::DescribeAnotherGame(loaded, names), file);
}

std::string LocalTime(std::int64_t nanoseconds) {
    // Cuts to whole seconds: 1'500'000'000 becomes 1.
    const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1'000'000'000);
    std::tm local{};
    if (!platform::LocalTime(seconds, local)) return "?";
    // Room to spare for a four-digit year: 19 characters and the terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// An `undid` of 0 means there is no time to tell, so it is passed as an empty text and not as a
// moment in 1970.
std::string UndoOutcome(const save::Result& result, const std::string& file) {
    return Say(words::DescribeUndo(result, result.undid ? LocalTime(result.undid) : std::string(),
                                   DefaultJournalFolder()),
               file);
}

// No file name is passed on, so a File argument would come out empty here.
std::string LeftoverNote(const save::Result& result) {
    return Say(words::DescribeLeftover(result), {});
}

std::string LoadFailed(const save::Result& result, const std::string& file, bool forSave) {
    return Say(
        words::DescribeLoadFailure(result, forSave ? words::UnchangedAfterSave(result) : nullptr),
        file);
}

// The closing words hold only if the caller has opened nothing yet; Set sees to that by checking
// its probe before its loop over the files.
std::string BoxRefused(std::size_t field, const std::string& text,
                       const std::string& decimalSeparator) {
    const bool count = kFieldMap.at(field).encoding == Encoding::Count;
    return sentences::Fill(count ? sentences::kCountRefused : sentences::kTimeRefused,
                           {BoxName(field), text, decimalSeparator}) +
           " No file was opened; every file is as it was.";
}

std::string SaveOutcome(const save::Result& result, const std::string& file,
                        const std::string& text, const std::string& decimalSeparator) {
    // Only a refused save has a box to name; for other outcomes the name stays empty.
    const auto* refused = result.If<save::Refused>();
    const words::RefusedBox box{refused ? BoxName(refused->field) : std::string(), text};
    return Say(words::DescribeSave(result, box, decimalSeparator, DefaultJournalFolder()), file);
}

}  // namespace kelvane::cli

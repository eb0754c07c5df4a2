// The terminal says what the window says: for every outcome, the command line's sentence is
// the window's English message on one line.
#include <gtest/gtest.h>

#include <QApplication>
#include <regex>
#include <set>

#include "FieldWords.h"
#include "FormatWords.h"
#include "Messages.h"
#include "Results.h"
#include "StateFixtures.h"
#include "ValueBox.h"
#include "Wording.h"
#include "frmEditor.h"

namespace kelvane {
namespace {

using save::Outcome;
using save::Result;

// Wraps the problem and its words in a failed IoStatus and lets MakeResult fit that to the
// outcome. With the defaults the status carries IoProblem::None and no text, which does for checks
// that depend on the outcome alone. Outcomes that need richer data, such as sizes, folders or
// codec failures, are built with Result::Of in the tests.
Result Make(Outcome outcome, IoProblem problem = IoProblem::None, std::string reason = {}) {
    return results::MakeResult(outcome, IoStatus::Failed(problem, std::move(reason)));
}

// Works on a copy, because QString::replace changes the string in place. Each line break becomes
// exactly one space, so "A\nB" turns into "A B" and an empty line leaves two spaces; the command
// line's sentences have to match that spacing exactly.
std::string OneLine(const QString& text) { return QString(text).replace('\n', ' ').toStdString(); }

// Collects one result for each wording worth telling apart, then puts every one through both front
// ends and compares the strings. Equality alone does not show that a sentence is right, only that
// both say the same; the meaning is checked in EachSentenceSaysWhatItsOutcomeMeans.
TEST(CliWording, EveryOutcomeIsWordedAsInTheWindow) {
    std::vector<std::pair<Result, std::string>> cases;  // the result, the refused box's text
    for (Outcome outcome :
         {Outcome::Saved, Outcome::NotAState, Outcome::CloseFailed, Outcome::Unlinked})
        cases.push_back({Make(outcome, IoProblem::System, "Input/output error"), ""});
    // A refused entry carries the index of its field, not what was typed, so the text travels
    // beside the result as the pair's second half. Two different fields are used, 0 and 7, so that
    // a box name that does not follow the index shows up.
    cases.push_back({Result::Of<Outcome::InvalidEntry>({0}), "9e9"});
    cases.push_back({Result::Of<Outcome::InvalidEntry>({7}), "1,"});
    cases.push_back({Result::Of<Outcome::TooShort>({100, 5620}), ""});
    cases.push_back({Make(Outcome::OpenFailed, IoProblem::System, "Permission denied"), ""});
    // The same outcome as the case before, but with no reason text: the sentence then has to be
    // worded from the IoProblem itself instead of from the system's message.
    cases.push_back({Make(Outcome::OpenFailed, IoProblem::NotRegularFile), ""});
    cases.push_back({Make(Outcome::ReadFailed, IoProblem::EndOfFile), ""});
    // Both values of the flag are tried, so the wording is compared for a failed write whose old
    // contents were restored and for one where they were not.
    for (bool restored : {true, false}) {
        const IoStatus full = IoStatus::System("No space left on device");
        cases.push_back({Result::Of<Outcome::WriteFailed>({full, restored}), ""});
    }
    save::Resized resized;
    resized.sizeBefore = 275000;
    resized.sizeNow = 5621;
    cases.push_back({Result::Of<Outcome::Resized>(resized), ""});

    // The three format problems share one payload, with a size and a codec failure both filled in,
    // so each sentence has whichever of them it needs and the two front ends must pick the same.
    for (auto format : {FormatProblem::NoWorkRam, FormatProblem::WorkRamSize,
                        FormatProblem::DamagedCompression}) {
        const Unpatchable bad{format,
                              StateKind::Zsnes,
                              65536,
                              CodecFailure{Compression::Damaged, "invalid stored block lengths"},
                              {}};
        cases.push_back({Result::Of<Outcome::BadSnapshot>(bad), ""});
    }
    Result recovered = Make(Outcome::Recovered);
    // MakeResult is given only the outcome and a status, so how the recovery went is set by hand
    // afterwards.
    recovered.recovery = save::Recovery::Undone;
    cases.push_back({recovered, ""});
    cases.push_back({Make(Outcome::RecoveryFailed, IoProblem::System, "Input/output error"), ""});
    cases.push_back({Make(Outcome::JournalFailed, IoProblem::System, "Read-only file system"), ""});
    cases.push_back({Make(Outcome::JournalKept, IoProblem::System, "Permission denied"), ""});
    for (Outcome outcome :
         {Outcome::StatusFailed, Outcome::FolderUnsynced, Outcome::JournalUnsynced,
          Outcome::WrittenMeanwhile, Outcome::OverwroteChange, Outcome::Busy})
        cases.push_back({Make(outcome, IoProblem::System, "Input/output error"), ""});
    cases.push_back(
        {Result::Of<Outcome::NotRewritten>({IoStatus::System("No space left on device"), "/saves"}),
         ""});
    // JournalFailed appears three times in the list: here with a reason and a folder, above with
    // what Make supplies, and below with an unnamed, empty folder. Each gives the sentence
    // different parts to fill in.
    cases.push_back({Result::Of<Outcome::JournalFailed>({IoStatus::System("Read-only file system"),
                                                         "/home/player/.local/state/kelvane-sse"}),
                     ""});
    // Each codec failure is worded from both sides: as NotCompressed, where packing the new
    // contents failed, and as BadSnapshot, where the existing data could not be unpacked.
    for (auto compression :
         {Compression::CouldNotStart, Compression::Damaged, Compression::Mismatch}) {
        cases.push_back({Result::Of<Outcome::NotCompressed>({compression, "stream error"}), ""});
        const Unpatchable bad{FormatProblem::DamagedCompression,
                              StateKind::Zsnes,
                              0,
                              CodecFailure{compression, "invalid stored block lengths"},
                              {}};
        cases.push_back({Result::Of<Outcome::BadSnapshot>(bad), ""});
    }

    save::LinksLeft links;
    // Two names here and one in EachSentenceSaysWhatItsOutcomeMeans, so that the plural and the
    // singular are both exercised.
    links.otherNames = 2;
    cases.push_back({Result::Of<Outcome::OtherNamesKept>(links), ""});
    cases.push_back({Result::Of<Outcome::WrittenAlongside>({}), ""});
    for (IoProblem problem : {IoProblem::OtherOwner, IoProblem::OpenToOthers, IoProblem::Link}) {
        cases.push_back(
            {Result::Of<Outcome::JournalFolderUnsafe>({IoStatus::Failed(problem), "/shared/ks"}),
             ""});
    }
    cases.push_back(
        {Result::Of<Outcome::JournalFailed>({IoStatus::Failed(IoProblem::Unnamed), ""}), ""});
    cases.push_back(
        {Make(Outcome::OpenFailed, IoProblem::Missing, "No such file or directory"), ""});
    // The codec gives no words of its own here, unlike in the cases above, so both front ends have
    // to manage with an empty detail.
    for (auto compression : {Compression::Damaged, Compression::TooLarge}) {
        const Unpatchable bad{FormatProblem::DamagedCompression,
                              StateKind::RetroArchCompressed,
                              0,
                              CodecFailure{compression, ""},
                              {}};
        cases.push_back({Result::Of<Outcome::BadSnapshot>(bad), ""});
    }

    for (const auto& [result, text] : cases) {
        // The cases are pushed without names, so the outcome's number is what identifies a failing
        // one in the output.
        SCOPED_TRACE(static_cast<int>(result.outcome()));
        Messages::Box box;
        // Only a result that holds a Refused payload fills the box; for the others it stays empty.
        // The window is handed the box's name and text ready made, while the command line gets
        // just the text and has to find the name from the result.
        if (const auto* refused = result.If<save::Refused>()) {
            box = {QString::fromStdString(cli::BoxName(refused->field)),
                   QString::fromStdString(text)};
        }
        // The window's function is told the journal folder, the command line's is not. Passing
        // DefaultJournalFolder() here is what lets sentences that mention the folder come out
        // equal.
        const MessageText window =
            Messages::Saved(result, QStringLiteral("/saves/game.zst"), box, QStringLiteral("."),
                            QString::fromStdString(DefaultJournalFolder()));
        EXPECT_EQ(cli::SaveOutcome(result, "/saves/game.zst", text, "."), OneLine(window.text));
    }
    // A load that fails in a save is worded as the save's failure.
    const Result foreign = Make(Outcome::NotAState);
    // The last argument chooses the wording: with true the sentence must equal Messages::Saved for
    // the same result, with false, as at the end of this test, it must equal Messages::LoadFailed.
    EXPECT_EQ(cli::LoadFailed(foreign, "x.zst", true),
              OneLine(Messages::Saved(foreign, QStringLiteral("x.zst"), {}, ".").text));
    Result leftover = Make(Outcome::Loaded);
    leftover.leftover = "/saves/.kelvane-sse-rewrite-0123456789abcdef-AbCdEf";
    EXPECT_EQ(cli::LeftoverNote(leftover), OneLine(Messages::Leftover(leftover).text));
    // Another game's values, by the boxes' English names in both.
    QStringList names;
    // The window's function takes the box names as a list. Taking them from cli::BoxName gives
    // both sides the same names, and BoxesAreNamedAsTheWindowNamesThem checks that these are the
    // names the window really uses.
    for (std::size_t i = 0; i < kFieldCount; ++i) names << QString::fromStdString(cli::BoxName(i));
    // Only two of the sixteen bytes are set, byte 1 to 1 and byte 14 to 60, and that is enough to
    // bring up the note. The value-initialised FieldBytes further down must give an empty one.
    const FieldBytes foreignValues{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0};
    // Checked before the comparison, since two empty notes would be equal and the next check would
    // pass without having compared any words.
    EXPECT_FALSE(cli::AnotherGameNote(foreignValues, "x.srm").empty());
    EXPECT_EQ(cli::AnotherGameNote(foreignValues, "x.srm"),
              OneLine(Messages::AnotherGame(foreignValues, QStringLiteral("x.srm"), names).text));
    EXPECT_EQ(cli::AnotherGameNote(FieldBytes{}, "x.srm"), "");
    // A save with no way back says so after "saved successfully", in both.
    Result unkept = Make(Outcome::Saved);
    // The outcome stays Saved; the missing copy is recorded beside it. The literal text is checked
    // as well as the equality, so the note cannot vanish from both front ends unnoticed.
    unkept.historyFailure = IoStatus::Failed(IoProblem::TooLarge);
    const std::string unkeptWords = cli::SaveOutcome(unkept, "x.zst", {}, ".");
    EXPECT_NE(unkeptWords.find("saved successfully No copy to undo this save could be kept: it "
                               "is larger than expected."),
              std::string::npos)
        << unkeptWords;
    EXPECT_EQ(unkeptWords, OneLine(Messages::Saved(unkept, "x.zst", {}, ".").text));
    // Three recoveries times two names give six notes. An empty recoveredAs stands for a file
    // still under its own name, the other for a state that had a different name, which the note
    // has to mention.
    for (auto recovery : {save::Recovery::Undone, save::Recovery::Stale, save::Recovery::Misfit}) {
        for (const char* as : {"", "/saves/slot1.zst"}) {
            Result loaded = Make(Outcome::Loaded);
            loaded.recovery = recovery;
            loaded.recoveredAs = as;
            EXPECT_EQ(cli::RecoveryNote(loaded, "x.zst"),
                      OneLine(Messages::Recovery(loaded, QStringLiteral("x.zst")).text));
        }
    }
    const Result undoFailed =
        Make(Outcome::RecoveryFailed, IoProblem::System, "Input/output error");
    EXPECT_EQ(cli::LoadFailed(undoFailed, "x.zst", false),
              OneLine(Messages::LoadFailed(undoFailed, QStringLiteral("x.zst")).text));
}

// Each title says what happened to the file: saved, saved but for a later step, uncertain,
// or not saved; and every reason says something.
TEST(CliWording, TitlesAndReasonsSayWhatHappened) {
    const std::pair<Outcome, const char*> titles[] = {
        {Outcome::Saved, "Saved"},
        {Outcome::CloseFailed, "Saved With a Warning"},
        {Outcome::StatusFailed, "Saved With a Warning"},
        {Outcome::JournalKept, "Saved With a Warning"},
        {Outcome::JournalUnsynced, "Saved With a Warning"},
        {Outcome::FolderUnsynced, "Saved With a Warning"},
        {Outcome::Resized, "Save Uncertain"},
        {Outcome::Unlinked, "Save Uncertain"},
        {Outcome::OverwroteChange, "Save Uncertain"},
        {Outcome::WrittenMeanwhile, "Not Saved"},
        {Outcome::NotRewritten, "Not Saved"},
        {Outcome::Busy, "Not Saved"},
        {Outcome::WrittenAlongside, "Save Uncertain"},
        {Outcome::OtherNamesKept, "Saved With a Warning"},
        {Outcome::JournalFolderUnsafe, "Not Saved"},
    };
    // The results are made with no problem and no reason, so the title has to follow from the
    // outcome alone. The expected title also serves as the trace, and several outcomes share one.
    for (const auto& [outcome, title] : titles) {
        SCOPED_TRACE(title);
        EXPECT_EQ(Messages::Saved(Make(outcome), "x.zst", {}, ".").title.toStdString(), title);
    }
    // The reason is looked for in both front ends separately, so a failure shows which of them
    // lost it.
    const Result replaced = Make(Outcome::ReadFailed, IoProblem::FileReplaced);
    const std::string words = "another program put a new file at its name meanwhile";
    EXPECT_NE(OneLine(Messages::Saved(replaced, "x.zst", {}, ".").text).find(words),
              std::string::npos);
    EXPECT_NE(cli::SaveOutcome(replaced, "x.zst", {}, ".").find(words), std::string::npos);
    // A snapshot whose version line is not whole is told so, not that it has no signature.
    Unpatchable badHeader;
    // Only the problem is set and the kind stays at its default, so the sentence has to rest on
    // the problem. The two searches below belong together: the right words must be there and the
    // words for a missing signature must not.
    badHeader.problem = FormatProblem::BadHeader;
    const Result header = Result::Of<Outcome::BadSnapshot>(badHeader);
    const std::string text = OneLine(Messages::LoadFailed(header, "x.000").text);
    EXPECT_NE(text.find("its first line is not"), std::string::npos) << text;
    EXPECT_EQ(text.find("begins with none"), std::string::npos) << text;
}

// Each sentence says what its outcome means, with a reason that is there: checked against
// the meaning, not against the other front end, which fills the same sentence.
TEST(CliWording, EachSentenceSaysWhatItsOutcomeMeans) {
    save::LinksLeft links;
    links.otherNames = 1;
    // The codec has no words here. A sentence that put the empty detail after a colon all the same
    // would end in ": .", which the table lists among the words that must not appear.
    const Unpatchable unsaid{FormatProblem::DamagedCompression,
                             StateKind::RetroArchCompressed,
                             0,
                             CodecFailure{Compression::Damaged, ""},
                             {}};
    const Unpatchable huge{FormatProblem::DamagedCompression,
                           StateKind::Snes9xCompressed,
                           0,
                           CodecFailure{Compression::TooLarge, ""},
                           {}};
    // Built field by field because it has no codec failure to carry: a damaged container is told
    // apart from damaged compression, and the sentence must not speak of compressed chunks.
    Unpatchable blocksPastTheEnd;
    blocksPastTheEnd.problem = FormatProblem::DamagedContainer;
    blocksPastTheEnd.kind = StateKind::RetroArch;
    const Unpatchable trailing{FormatProblem::DamagedCompression,
                               StateKind::RetroArchCompressed,
                               0,
                               CodecFailure{Compression::TrailingBytes, ""},
                               {}};
    // This result and the misfit below are worded by RecoveryNote, not as save outcomes, and are
    // checked after the table.
    Result otherName = Make(Outcome::Loaded);
    otherName.recovery = save::Recovery::Undone;
    otherName.recoveredAs = "/saves/slot1.zst";
    Result misfit = Make(Outcome::Loaded);
    misfit.recovery = save::Recovery::Misfit;
    // One row: all of `says` must occur in the sentence and none of `saysNot`. The second list
    // holds words that fit another outcome, or traces of an empty value: with no folder name,
    // "folder :" or a double space after "folder" would give it away. An empty list checks
    // nothing.
    struct Case {
        const char* name;
        Result result;
        std::vector<std::string> says, saysNot;
    };
    const Case cases[] = {
        {"BusyIsALock", Make(Outcome::Busy), {"is locked by another program"}, {"being saved"}},
        {"AFileAnotherProgramIsSaving",
         Make(Outcome::OpenFailed, IoProblem::Busy),
         {"another program is saving it right now"},
         {"new file at its name"}},
        {"ALinkForAJournalFolder",
         Result::Of<Outcome::JournalFolderUnsafe>(
             {IoStatus::Failed(IoProblem::Link), "/home/player/ks"}),
         {"it is a symbolic link, or no folder"},
         {"regular file"}},
        {"BlocksPastTheEnd",
         Result::Of<Outcome::BadSnapshot>(blocksPastTheEnd),
         {"a RetroArch state whose blocks run past its end"},
         {"compressed chunks"}},
        {"BytesAfterTheEnd",
         Result::Of<Outcome::BadSnapshot>(trailing),
         {"there are bytes after its end"},
         {"ends before it is complete"}},
        {"NoJournalFolder",
         Result::Of<Outcome::JournalFailed>({IoStatus::Failed(IoProblem::Unnamed), ""}),
         {"neither XDG_STATE_HOME nor HOME is set"},
         {"folder :", "folder  "}},
        {"AFileThatIsGone",
         Make(Outcome::OpenFailed, IoProblem::Missing, "No such file or directory"),
         {"No such file or directory", "Nothing was saved."},
         {"as it was"}},
        {"DamagedWithoutTheLibrarysWords",
         Result::Of<Outcome::BadSnapshot>(unsaid),
         {"a RetroArch state", "its data cannot be unpacked"},
         {": ."}},
        {"TooLarge",
         Result::Of<Outcome::BadSnapshot>(huge),
         {"a Snes9x snapshot", "more than any save state holds"},
         {"none of"}},
        {"UnsafeFolder",
         Result::Of<Outcome::JournalFolderUnsafe>(
             {IoStatus::Failed(IoProblem::OpenToOthers), "/shared/ks"}),
         {"/shared/ks", "other users may write into it", "Nothing was saved"},
         {}},
        {"WrittenAlongside",
         Result::Of<Outcome::WrittenAlongside>({}),
         {"another program wrote into it during the save"},
         {"successfully"}},
        {"OtherNamesKept",
         Result::Of<Outcome::OtherNamesKept>(links),
         {"1 other name", "still lead to the state as it was"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.result.outcome() == Outcome::Loaded
                                     ? cli::RecoveryNote(c.result, "x.zst")
                                     : cli::SaveOutcome(c.result, "x.zst", {}, ".");
        // Every phrase is searched for on its own, so a row fixes the parts that carry the meaning
        // and leaves the rest of the sentence free to change.
        for (const std::string& words : c.says)
            EXPECT_NE(text.find(words), std::string::npos) << text;
        for (const std::string& words : c.saysNot)
            EXPECT_EQ(text.find(words), std::string::npos) << text;
    }
    EXPECT_NE(cli::RecoveryNote(otherName, "x.zst").find("had the name /saves/slot1.zst"),
              std::string::npos);
    // Each kind of file is called what it is, and nothing else.
    const std::pair<StateKind, const char*> kinds[] = {
        {StateKind::Zsnes, "a ZSNES save state"},
        {StateKind::Snes9x, "a Snes9x snapshot"},
        {StateKind::Snes9xCompressed, "a Snes9x snapshot"},
        {StateKind::RetroArch, "a RetroArch state"},
        {StateKind::RetroArchCompressed, "a RetroArch state"},
        {StateKind::Unknown, "a save state"},
    };
    for (const auto& [kind, words] : kinds) {
        // The fault is the size of the work RAM, so there is no codec failure, and only the kind
        // changes from one round to the next.
        const Unpatchable bad{FormatProblem::WorkRamSize, kind, 65536, std::nullopt, {}};
        const std::string text =
            cli::SaveOutcome(Result::Of<Outcome::BadSnapshot>(bad), "x", {}, ".");
        // The frame "is ... whose" pins the words to their place in the sentence, so a match
        // elsewhere does not count.
        EXPECT_NE(text.find(std::string("is ") + words + " whose"), std::string::npos) << text;
        for (const auto& [other, otherWords] : kinds) {
            // Compares the words, not the kinds, because the plain and compressed forms share
            // theirs. The article keeps the search exact: "a save state" does not occur in "a
            // ZSNES save state", so the general words can be told from the particular ones.
            if (std::string(otherWords) != words) {
                EXPECT_EQ(text.find(otherWords), std::string::npos) << text;
            }
        }
    }
    EXPECT_NE(cli::RecoveryNote(misfit, "x.zst").find("outside the game's work RAM"),
              std::string::npos);
}

// Each outcome's words read only what its case carries: none of them asks a result for
// another case's payload (which would end the program), and each says something.
TEST(CliWording, EveryOutcomeIsWordedFromItsOwnPayload) {
    // Runs up to and including kLastOutcome and relies on the outcomes being numbered from 0
    // without gaps. A new outcome is covered only if kLastOutcome moves with it.
    for (int i = 0; i <= static_cast<int>(save::kLastOutcome); ++i) {
        const auto outcome = static_cast<Outcome>(i);
        SCOPED_TRACE(i);
        const Result result = Make(outcome, IoProblem::System, "Input/output error");
        // A payload asked for wrongly throws; catching it here turns that into a failure of this
        // one outcome, with its number in the trace, and the loop goes on. The load sentences are
        // tried with every outcome too, also those that belong to saving.
        EXPECT_NO_THROW({
            EXPECT_FALSE(Messages::Saved(result, "x.zst", {}, ".").text.isEmpty());
            EXPECT_FALSE(Messages::LoadFailed(result, "x.zst").text.isEmpty());
            EXPECT_FALSE(cli::SaveOutcome(result, "x.zst", {}, ".").empty());
            EXPECT_FALSE(cli::LoadFailed(result, "x.zst", true).empty());
        });
    }
}

// Every improvement that a check box switches on has its switch, and each switch row names a
// patch set that a check box switches on, each once.
TEST(CliWording, EveryCheckBoxesPatchSetHasItsSwitch) {
    std::set<std::string_view> rows;
    // insert reports false for a key that is already there, so a second row with the same key
    // fails here; the set by itself would hide it.
    for (const SwitchWords& words : kSwitchWords) EXPECT_TRUE(rows.insert(words.key).second);
    std::set<std::string_view> byCheck;
    for (const PatchSet& set : PatchSets())
        if (set.byCheck) byCheck.insert(set.key);
    // Comparing whole sets catches both mistakes: a check box's patch set without a switch, and a
    // switch whose key no check box turns on.
    EXPECT_EQ(rows, byCheck);
}

// KELVANE_PACKAGING has to be a string naming the folder, set when the test is built. The file's
// bytes are taken over unchanged, so the searches see the text exactly as it is packaged.
std::string TextOf(const std::string& name) {
    const fixtures::Bytes bytes = fixtures::ReadFile(std::string(KELVANE_PACKAGING) + "/" + name);
    return std::string(bytes.begin(), bytes.end());
}

// Every match of `pattern` in `text`, its first group.
std::set<std::string> AllOf(const std::string& text, const std::string& pattern) {
    std::set<std::string> found;
    // Needs a name of its own: the iterator keeps a pointer to the regex, so a temporary would be
    // gone before the first step. The text likewise has to outlive the loop.
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it) {
        found.insert((*it)[1]);
    }
    return found;
}

// The desktop knows each kind with words of its own by the type of the table's row: the MIME
// package defines it and types files by every signature the formats know, the desktop entry
// and AppStream offer the editor for each type, and the open dialog has an entry for it.
TEST(FormatWords, TheDesktopKnowsEveryKindTheTableNames) {
    std::set<std::string> types;
    for (const FormatWords& row : kFormatWords) {
        if (row.mimeType) {
            // A row with a MIME type must also have a filter for the open dialog. Rows without a
            // type are left out, and types that several rows share count once.
            EXPECT_NE(row.filter, nullptr) << row.mimeType;
            types.insert(row.mimeType);
        }
    }
    const std::string mime = TextOf("kelvane-sse-mime.xml");
    EXPECT_EQ(AllOf(mime, "<mime-type type=\"([^\"]+)\""), types);
    // Here the test is one way only: each signature must have its match in the MIME package, but
    // the package may hold further ones. The sets of types, by contrast, must be equal.
    const std::set<std::string> magic = AllOf(mime, "<match type=\"string\" value=\"([^\"]+)\"");
    for (std::string_view signature : TextSignatures())
        EXPECT_TRUE(magic.count(std::string(signature))) << signature;
    const std::string desktop = TextOf("kelvane-sse.desktop");
    // Each type is read up to its semicolon, so "application/a;application/b;" gives two, and a
    // last type without a semicolon would be missed and fail the comparison.
    EXPECT_EQ(AllOf(desktop, "(application/[^;]+);"), types);
    EXPECT_EQ(AllOf(TextOf("net.kelvane.sse.metainfo.xml"), "<mediatype>([^<]+)</mediatype>"),
              types);
}

// A file that is no state is told which files to choose, by the emulators that write them,
// every emulator of the table named once; the signatures, which say nothing to a player, not.
TEST(FormatWords, AFileThatIsNoStateIsToldWhichFilesToChoose) {
    const std::string text = OneLine(Messages::LoadFailed(Make(Outcome::NotAState), "x.txt").text);
    int named = 0;
    for (const FormatWords& row : kFormatWords) {
        if (!row.emulator) continue;
        ++named;
        // The leading space makes the name start a word, so that letters inside a longer word do
        // not count as a mention.
        const std::string name = std::string(" ") + row.emulator;
        EXPECT_NE(text.find(name), std::string::npos) << name << " in: " << text;
        // The first and the last place found are the same only if the name occurs once. They would
        // also agree if it were absent, which is why the check before this one is needed.
        EXPECT_EQ(text.find(name), text.rfind(name)) << name << " twice in: " << text;
    }
    // Keeps the test from passing on a table that names few emulators or none, when the loop would
    // have checked next to nothing.
    EXPECT_GE(named, 6);
    for (std::string_view signature : TextSignatures())
        EXPECT_EQ(text.find(signature), std::string::npos) << signature << " in: " << text;
}

TEST(CliWording, BoxesAreNamedAsTheWindowNamesThem) {
    // Building a real window needs the QApplication that main creates first.
    frmEditor window;
    // The order is that of the field indexes, which is what ties each box to its name. A new field
    // needs its box at the same position here, since an entry left out would be a null pointer
    // that the loop follows. The window keeps its boxes; these are plain pointers into it.
    const std::array<ValueBox*, kFieldCount> boxes{window.txtMissiles[0],  window.txtMissiles[1],
                                                   window.txtSMissiles[0], window.txtSMissiles[1],
                                                   window.txtSBombs[0],    window.txtSBombs[1],
                                                   window.txtHours,        window.txtMinutes,
                                                   window.txtSeconds,      window.txtMSeconds};
    for (std::size_t i = 0; i < kFieldCount; ++i)
        EXPECT_EQ(cli::BoxName(i), boxes[i]->accessibleName().toStdString());
}

}  // namespace
}  // namespace kelvane

int main(int argc, char* argv[]) {
    // Must come before the QApplication, which picks its platform plugin when it is constructed.
    // Offscreen lets the tests run without a display; a platform already set in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes argc by reference and removes the options Qt knows, so GoogleTest then sees only what
    // is left.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The application object lives until the tests have finished, and the exit code is non-zero if
    // one of them failed.
    return RUN_ALL_TESTS();
}

/*
 * Builds the title and text of messages; showing them is left to the caller. Outcomes of the core
 * pass through a Describe function, which picks sentences and their arguments, and then through
 * Show and Fill, which translate them and put the arguments in. The questions about a file that
 * changed skip that path and are joined here from translated sentences, one to a line. Translation
 * comes before filling throughout, so the tables are looked up by the bare sentence with its
 * places still open.
 */
#include "Messages.h"

#include <QDateTime>
#include <QLocale>

#include "Describe.h"
#include "Sentences.h"
#include "SystemText.h"

namespace {

using kelvane::words::Arg;

// A sentence of the table, in the user's language.
QString T(const char* sentence) { return QCoreApplication::translate("Messages", sentence); }

// The sentence in the user's language with its places filled in one pass, as QString::arg
// fills several at once: a file name that holds "%2" stays as it is.
QString Fill(const kelvane::words::Line& line, const QString& file) {
    // One entry for each argument, in order, since the place %1 takes args[0]. A File argument
    // only marks where the name goes: the name itself is the caller's QString, so it is not
    // converted on the way.
    QStringList args;
    for (const Arg& arg : line.args) {
        switch (arg.kind) {
            case Arg::Kind::File:
                args << file;
                break;
            case Arg::Kind::Text:
                args << FromSystem(arg.text);
                break;
            case Arg::Kind::Own:
                args << QString::fromStdString(arg.text);
                break;
            case Arg::Kind::Number:
                args << QString::number(arg.number);
                break;
            case Arg::Kind::Sentence:
                args << T(arg.sentence);
                break;
        }
    }
    const QString sentence = T(line.sentence);
    QString text;
    // Inserted text is not scanned again: "%1, %2" with "a%2" and "b" gives "a%2, b". A place is
    // one digit, so "%12" is %1 followed by a 2. A place without an argument, or a "%" at the very
    // end, is copied as it stands.
    for (qsizetype at = 0; at < sentence.size(); ++at) {
        const QChar next = at + 1 < sentence.size() ? sentence[at + 1] : QChar();
        if (sentence[at] == QLatin1Char('%') && next >= QLatin1Char('1') &&
            next <= QLatin1Char('9') && next.unicode() - '1' < args.size()) {
            text += args[next.unicode() - '1'];
            ++at;
        } else {
            text += sentence[at];
        }
    }
    return text;
}

// A message as the window shows it: its title, and each line on a line of its own.
MessageText Show(const kelvane::words::Description& description, const QString& file) {
    // An empty description gives an empty title, which callers take as nothing to say.
    if (description.empty()) return {};
    QStringList lines;
    for (const kelvane::words::Line& line : description.lines) lines << Fill(line, file);
    return {description.title ? T(description.title) : QString(), lines.join(QLatin1Char('\n'))};
}

}  // namespace

using kelvane::save::Result;

MessageText Messages::Recovery(const Result& result, const QString& file) {
    return Show(kelvane::words::DescribeRecovery(result), file);
}

MessageText Messages::Leftover(const Result& result) {
    return Show(kelvane::words::DescribeLeftover(result), QString());
}

MessageText Messages::LoadFailed(const Result& result, const QString& file,
                                 const QString& saveFile) {
    // Named only when it differs from the file that failed to load; otherwise the empty string
    // tells the description there is no other file.
    const std::string other = !saveFile.isEmpty() && saveFile != file ? saveFile.toStdString() : "";
    return Show(kelvane::words::DescribeLoadFailure(result, kelvane::sentences::kBoxesKept, other),
                file);
}

MessageText Messages::AnotherGame(const kelvane::FieldBytes& loaded, const QString& file,
                                  const QStringList& boxNames) {
    std::array<std::string, kelvane::kFieldCount> names;
    // Names go by field index; value() gives an empty name where the list is too short.
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = boxNames.value(static_cast<qsizetype>(i)).toStdString();
    return Show(kelvane::words::DescribeAnotherGame(loaded, names), file);
}

MessageText Messages::Saved(const Result& result, const QString& file, const Box& refused,
                            const QString& decimalSeparator, const QString& journalFolder) {
    return Show(kelvane::words::DescribeSave(
                    result, {refused.name.toStdString(), refused.text.toStdString()},
                    decimalSeparator.toStdString(), journalFolder.toLocal8Bit().toStdString()),
                file);
}

MessageText Messages::Undone(const Result& result, const QString& file) {
    // The time is kept in nanoseconds and Qt wants milliseconds: 1'700'000'000'000'000'000 becomes
    // 1'700'000'000'000. Zero means no time is known and leaves the text empty.
    const QString when =
        result.undid ? QLocale().toString(QDateTime::fromMSecsSinceEpoch(result.undid / 1'000'000),
                                          QLocale::ShortFormat)
                     : QString();
    return Show(
        kelvane::words::DescribeUndo(result, when.toStdString(), kelvane::DefaultJournalFolder()),
        file);
}

// Each difference on a line of its own, each line begun with a line break.
QString Messages::Listed(const QList<Difference>& differences) {
    // The three values go into one arg() call, so a "%3" inside a box's text is not taken for a
    // place. An empty list gives an empty string.
    QString lines;
    for (const Difference& d : differences)
        lines +=
            QLatin1Char('\n') + T(kelvane::sentences::kOneDifference).arg(d.box, d.inFile, d.shown);
    return lines;
}

MessageText Messages::FileChanged(bool otherFile, const QString& file,
                                  const QList<Difference>& differences) {
    // The name is filled in before anything is appended, so arg() sees this sentence alone and not
    // the values listed after it.
    QString text = otherFile ? T(kelvane::sentences::kValuesFromElsewhere).arg(file)
                             : T(kelvane::sentences::kChangedSinceLoad).arg(file);
    if (differences.isEmpty()) {
        text += QLatin1Char('\n') + T(kelvane::sentences::kValuesAsShown);
    } else {
        text += QLatin1Char('\n') + T(kelvane::sentences::kWouldWriteOver) + Listed(differences);
    }
    text += QLatin1Char('\n') + T(kelvane::sentences::kSaveAnywayQuestion);
    return {T(kelvane::sentences::kFileChanged), text};
}

MessageText Messages::SavedWhileAway(const QString& file, const QList<Difference>& differences,
                                     bool shown) {
    QString text = T(kelvane::sentences::kSavedWhileAway).arg(file) + Listed(differences);
    // The last line must suit the caller's next step: a statement when the boxes were already
    // updated, a question when an answer is still needed.
    text += QLatin1Char('\n') + T(shown ? kelvane::sentences::kNowShownFromFile
                                        : kelvane::sentences::kShowFileValuesQuestion);
    return {T(kelvane::sentences::kFileChanged), text};
}

QString Messages::ShowFileValues() { return T(kelvane::sentences::kShowFileValuesButton); }
QString Messages::KeepTheBoxes() { return T(kelvane::sentences::kKeepTheBoxesButton); }

QString Messages::SaveAnyway() { return T(kelvane::sentences::kSaveAnywayButton); }
QString Messages::Cancel() { return T(kelvane::sentences::kCancel); }

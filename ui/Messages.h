// The sentences the user reads after a load or a save: what words/Describe.h says of the
// core's outcome, in the user's language.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "save/Save.h"

struct MessageText {
    QString title;
    QString text;
};

class Messages {
    Q_DECLARE_TR_FUNCTIONS(Messages)

  public:
    // What the window knows of the box a refused save names.
    struct Box {
        QString name;  // as the user knows it, e.g. "Rockets, left box"
        QString text;  // what it holds
    };

    // What a load or a save found of an interrupted earlier save into the file, if anything
    // is to be said of it (an empty title: nothing).
    static MessageText Recovery(const kelvane::save::Result& result, const QString& file);

    // A temporary file of an earlier save that could not be removed (an empty title: none).
    static MessageText Leftover(const kelvane::save::Result& result);

    // The message after a load that did not succeed.
    // `saveFile`: the file Save still writes into, if one was loaded before.
    static MessageText LoadFailed(const kelvane::save::Result& result, const QString& file,
                                  const QString& saveFile = QString());
    // After a load: the values this game never keeps, by the names of their boxes (an empty
    // title: the state's values are all the game's own).
    static MessageText AnotherGame(const kelvane::FieldBytes& loaded, const QString& file,
                                   const QStringList& boxNames);
    // The message after a save (not for Changed, which is a question).
    static MessageText Saved(const kelvane::save::Result& result, const QString& file,
                             const Box& refused, const QString& decimalSeparator,
                             const QString& journalFolder = QString());

    // The message after an undo of a save (the time of that save in the user's locale).
    static MessageText Undone(const kelvane::save::Result& result, const QString& file);

    // The question before a save into a file whose values are not the ones shown. `boxes`
    // lists, for each box whose value in the file differs from the one shown, its name, the
    // value in the file and the value shown.
    struct Difference {
        QString box, inFile, shown;
    };
    static MessageText FileChanged(bool otherFile, const QString& file,
                                   const QList<Difference>& differences);
    static QString SaveAnyway();
    static QString Cancel();

    // When the window is active again and the file's values changed meanwhile: `shown`, that
    // the boxes now show them; else the question whether to.
    static MessageText SavedWhileAway(const QString& file, const QList<Difference>& differences,
                                      bool shown);
    static QString ShowFileValues();
    static QString KeepTheBoxes();

  private:
    static QString Listed(const QList<Difference>& differences);
};

/*
 * Builds a fixed-size modal window with a heading, a picture, a text on the program and its
 * release notes, all laid out once in the constructor. Two helpers make the captions and the
 * scrolling panels, sharing one font function and one pair of colours so that they match. Captions
 * are placed by their helper, while panels are placed by the constructor. Placing the window
 * itself waits until it is shown, since the size of its frame is not known earlier.
 */
#include "frmAbout.h"

#include "FocusRing.h"

#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <algorithm>

#include "Art.h"
#include "Twips.h"

namespace {

using Twips::Place;

// Haettenschweiler where it is installed, else a condensed bold face of the same spirit.
QFont AboutFont(qreal points) {
    QFont font;
    // The families are tried in this order. They must be set before QFontInfo is asked below, as
    // it tells which one the system really found.
    font.setFamilies({QStringLiteral("Haettenschweiler"), QStringLiteral("Impact"),
                      QStringLiteral("DejaVu Sans Condensed")});
    font.setPointSizeF(points);
    font.setBold(true);
    // Haettenschweiler is very narrow; a substitute is squeezed to about its width.
    if (QFontInfo(font).family() != QStringLiteral("Haettenschweiler")) font.setStretch(62);
    return font;
}

// Declarations without a selector, put into the rules below. The closing semicolon is needed: a
// caption's rule goes on with its border.
const char* kWhiteOnBlack = "color: white; background-color: black;";

QPlainTextEdit* TextPanel(QWidget* parent, const char* name, const QString& text) {
    auto* panel = new QPlainTextEdit(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setReadOnly(true);
    // With the bar always there, the width left for the text does not depend on how long the text
    // is.
    panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    panel->setFont(AboutFont(9.75));
    // The selector keeps the colours to the panel itself; a bare declaration would pass to its
    // scroll bars too.
    panel->setStyleSheet(QString::fromLatin1("QPlainTextEdit { %1 }").arg(kWhiteOnBlack));
    panel->setPlainText(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\n")));
    return panel;
}

// A caption in a single border, white on black, sized to its text.
QLabel* Caption(QWidget* parent, const char* name, const QString& text, qreal points, int left,
                int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(AboutFont(points));
    label->setStyleSheet(
        QString::fromLatin1("QLabel { %1 border: 1px solid gray; }").arg(kWhiteOnBlack));
    // Comes after the font and the style, because the size of the text depends on both.
    Twips::PlaceAuto(label, left, top);
    return label;
}

}  // namespace

// CustomizeWindowHint turns off the default title bar buttons, so the window has just those named
// here: no minimize, maximize or help button.
frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About Kelvane Save State Editor"));
    QIcon icon;
    icon.addPixmap(Art::Picture(QStringLiteral("icon-32")));
    icon.addPixmap(Art::Picture(QStringLiteral("icon-16")));
    setWindowIcon(icon);
    setModal(true);
    // 344 by 295 pixels. The places below use the undivided units: the panels end at 120 + 4935 =
    // 5055 of 5160 across, the lower one at 2880 + 1455 = 4335 of 4425 down.
    setFixedSize(5160 / 15, 4425 / 15);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);  // Windows: a frame that does not resize
    new FocusRing(this);

    lblAbout[0] = Caption(this, "lblAbout(0)", tr("About: Kelvane S.S.E"), 26.25, 120, 120);

    imgAbout = new QLabel(this);
    imgAbout->setObjectName(QStringLiteral("imgAbout"));
    imgAbout->setPixmap(Art::Picture(QStringLiteral("about")));
    // Stretches the picture to the label's size without keeping its proportions.
    imgAbout->setScaledContents(true);
    imgAbout->setFrameShape(QFrame::Box);
    Place(imgAbout, 4560, 120, 495, 735);

    // The version is filled in after the translation, so a translated text must keep its %1.
    // KELVANE_VERSION has to be a string literal.
    txtAbout = TextPanel(this, "txtAbout",
                         tr("Kelvane Save State Editor, version %1\n"
                            "Edits the ammunition, the play time and a few one-click "
                            "improvements in the save states of one game, as ZSNES, Snes9x "
                            "and RetroArch with a snes9x core write them.\n"
                            "Only the bytes of the game's work RAM that it names are ever "
                            "changed; the rest of the file stays exactly as the emulator wrote "
                            "it.\n"
                            "\n"
                            "Credits: written by the Kelvane developers. Pictures drawn for "
                            "this program.")
                             .arg(QStringLiteral(KELVANE_VERSION)));
    Place(txtAbout, 120, 960, 4935, 1455);

    lblBug = Caption(this, "lblBug", tr("Bugs:"), 9.75, 120, 2520);

    // The whole text is one translation key: after any change here, the old translation is no
    // longer found and the notes appear untranslated until it is updated.
    txtBugs = TextPanel(this, "txtBugs",
                        tr("1.3\n"
                           "- Edits the states of bsnes, ares and Mesen 2, and of RetroArch's "
                           "bsnes and Mesen-S cores.\n"
                           "- Every save can be undone: File, Undo Last Save.\n"
                           "- Runs on Windows.\n"
                           "\n"
                           "1.2\n"
                           "- Edits RetroArch's states of the snes9x cores, compressed or not.\n"
                           "- Safe beside the emulator, a second window or a script on the "
                           "same file: saves wait for each other and never undo one another.\n"
                           "- A save that changes nothing writes nothing.\n"
                           "- Save still writes into the file the values came from after a "
                           "file that is refused.\n"
                           "\n"
                           "1.1\n"
                           "- Refuses a file that is not a save state.\n"
                           "- Asks before it writes over values that changed in the file since "
                           "they were loaded.\n"
                           "- Opens a file named on the command line or dropped on the window.\n"
                           "- Edits Snes9x snapshots too, plain or compressed.\n"
                           "- A save cut short by a crash is undone when the file is next "
                           "opened.\n"
                           "- Speaks German where the desktop does.\n"
                           "\n"
                           "1.0\n"
                           "- Checks every box before it writes: a save either writes every "
                           "value or leaves the file as it was.\n"
                           "- Never changes the length of a save state.\n"
                           "- A save that fails part-way puts back what it had written.\n"
                           "- Counts of 32768 and more are shown and saved unchanged.\n"
                           "- The open dialog also lists all files, for slots .z10 to .z99."));
    Place(txtBugs, 120, 2880, 4935, 1455);
}

// The base class goes first, since it places the dialog itself and would otherwise override the
// move below.
void frmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QWidget* owner = parentWidget();
    if (!owner || frameGeometry() == geometry()) return;  // frames not known yet: Qt's place
    QRect frame = frameGeometry();
    frame.moveCenter(owner->window()->frameGeometry().center());
    if (const QScreen* screen = owner->screen()) {
        const QRect room = screen->availableGeometry();
        // Right and bottom are held before left and top, so that the top left corner wins in a
        // tight space. A frame 350 wide at 600 in a room of 0 to 799 moves to 450; in a room of 0
        // to 299 it goes to -50, then back to 0.
        frame.moveRight(std::min(frame.right(), room.right()));
        frame.moveBottom(std::min(frame.bottom(), room.bottom()));
        frame.moveLeft(std::max(frame.left(), room.left()));
        frame.moveTop(std::max(frame.top(), room.top()));
    }
    // For a window, move() sets the corner of the frame, not of the area inside it, hence the
    // frame's rectangle throughout.
    move(frame.topLeft());
}

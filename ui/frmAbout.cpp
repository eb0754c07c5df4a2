#include "frmAbout.h"

#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>

#include "Art.h"

namespace {

void Place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left / 15, top / 15, width / 15, height / 15);
}

// Haettenschweiler where it is installed, else a condensed bold face of the same spirit.
QFont AboutFont(qreal points) {
    QFont font;
    font.setFamilies({QStringLiteral("Haettenschweiler"), QStringLiteral("Impact"),
                      QStringLiteral("DejaVu Sans Condensed")});
    font.setPointSizeF(points);
    font.setBold(true);
    // Haettenschweiler is very narrow; a substitute is squeezed to about its width.
    if (QFontInfo(font).family() != QStringLiteral("Haettenschweiler")) font.setStretch(62);
    return font;
}

const char* kWhiteOnBlack = "color: white; background-color: black;";

QPlainTextEdit* TextPanel(QWidget* parent, const char* name, const QString& text) {
    auto* panel = new QPlainTextEdit(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setReadOnly(true);
    panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    panel->setFont(AboutFont(9.75));
    panel->setStyleSheet(QString::fromLatin1("QPlainTextEdit { %1 }").arg(kWhiteOnBlack));
    panel->setPlainText(text);
    return panel;
}

}  // namespace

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
    setFixedSize(5160 / 15, 4425 / 15);

    lblAbout[0] = new QLabel(tr("About: Kelvane S.S.E"), this);
    lblAbout[0]->setObjectName(QStringLiteral("lblAbout(0)"));
    lblAbout[0]->setFont(AboutFont(26.25));
    lblAbout[0]->setFrameShape(QFrame::Box);
    lblAbout[0]->setStyleSheet(
        QString::fromLatin1("QLabel { %1 border: 1px solid gray; }").arg(kWhiteOnBlack));
    Place(lblAbout[0], 120, 120, 3915, 615);
    lblAbout[0]->adjustSize();

    imgAbout = new QLabel(this);
    imgAbout->setObjectName(QStringLiteral("imgAbout"));
    imgAbout->setPixmap(Art::Picture(QStringLiteral("about")));
    imgAbout->setScaledContents(true);
    imgAbout->setFrameShape(QFrame::Box);
    Place(imgAbout, 4560, 120, 495, 735);

    txtAbout = TextPanel(this, "txtAbout",
                         tr("Kelvane Save State Editor\r\n"
                            "Edits the ammunition, the play time and a few one-click "
                            "improvements in a save state of the emulator, in place.\r\n"
                            "Only the bytes it names are ever changed; the rest of the file "
                            "stays exactly as the emulator wrote it.\r\n"
                            "\r\n"
                            "Credits: written by the Kelvane developers. Pictures drawn for "
                            "this program.")
                             .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    Place(txtAbout, 120, 960, 4935, 1455);

    lblBug = new QLabel(tr("Bugs:"), this);
    lblBug->setObjectName(QStringLiteral("lblBug"));
    lblBug->setFont(AboutFont(9.75));
    lblBug->setStyleSheet(
        QString::fromLatin1("QLabel { %1 border: 1px solid gray; }").arg(kWhiteOnBlack));
    Place(lblBug, 120, 2520, 495, 270);
    lblBug->adjustSize();

    txtBugs = TextPanel(this, "txtBugs",
                        tr("1.0\r\n"
                           "- Checks every box before it writes: a save either writes every "
                           "value or leaves the file as it was.\r\n"
                           "- Never changes the length of a save state.\r\n"
                           "- A save that fails part-way puts back what it had written.\r\n"
                           "- Counts of 32768 and more are shown and saved unchanged.\r\n"
                           "- The open dialog also lists all files, for slots .z10 to .z99.")
                            .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    Place(txtBugs, 120, 2880, 4935, 1455);
}

void frmAbout::showEvent(QShowEvent* event) {
    // Centred over the window that owns it.
    if (QWidget* owner = parentWidget()) {
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

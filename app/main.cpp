// Starts the editor with its main window; the program ends when the window closes.
#include <QApplication>

#include "frmEditor.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane Save State Editor"));
    QApplication::setDesktopFileName(QStringLiteral("kelvane-sse"));
    frmEditor editor;
    editor.show();
    return QApplication::exec();
}

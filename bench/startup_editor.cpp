// The editor's own start (as in app/main.cpp), reporting when its window is painted.
#include <QApplication>

#include "PaintProbe.h"
#include "frmEditor.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane Save State Editor"));
    QApplication::setDesktopFileName(QStringLiteral("kelvane-sse"));
    frmEditor editor;
    PaintProbe probe(&editor);
    editor.show();
    return QApplication::exec();
}

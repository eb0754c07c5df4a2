// The floor for a Qt 6 Widgets program: an empty fixed-size main window with a menu bar,
// reporting when it is painted.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "PaintProbe.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
    auto* client = new QWidget(&window);
    client->setFixedSize(443, 345);
    window.setCentralWidget(client);
    window.setFixedSize(window.sizeHint());
    window.show();
    return QApplication::exec();
}
